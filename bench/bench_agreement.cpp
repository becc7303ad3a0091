// Agreement across frames on the simulator's hand-held videos: the time it adds
// before a result (frames after the first frame that reads, at the video's rate)
// and the misreads it removes, with the misread guard on and off. The last column
// counts the single frames that read but read wrong: what agreement has to remove. Each video is
// read frame by frame once; every way of taking a result is then played over the
// same readings.
//
//   bench_agreement [--videos=N]
//
// N videos per level (default 20): random students, 3 s at 30 frames a second,
// 640 x 480 MJPG, fixed seeds.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "every_core.h"
#include "form/filled_form.h"
#include "form/video.h"
#include "scan/reader/agreement.h"
#include "scan/reader/read_sheet.h"

namespace {

using namespace zenvor;
namespace fs = std::filesystem;

constexpr double kFps = 30;

struct Video {
    form::FrameTruth truth;
    std::vector<scan::SheetReading> guarded, unguarded;  // per frame
};

Video ReadVideo(const char* level, int index) {
    const std::uint64_t seed = 730000 + index;
    std::mt19937_64 random(seed);
    const scan::Layout& layout = scan::kLayouts[index % 3];
    form::FilledForm filled = form::RandomForm(layout, random);
    const fs::path file = fs::temp_directory_path() /
                          ("zenvor-bench-agreement-" + std::string(level) + std::to_string(index) + ".avi");
    form::VideoOptions options;
    options.seconds = 3;
    options.fps = kFps;
    form::PhotoSettings settings = *form::PhotoSettingsForLevel(level);
    settings.frameSize = {640, 480};
    const auto made = form::WriteHandHeldVideo(file.string(), form::FormGeometryFor(form::Paper::A4),
                                               filled, settings, options, seed);
    Video v;
    v.truth = made.truth;
    cv::VideoCapture capture(file.string());
    cv::Mat bgr, rgba;
    scan::ReadOptions read;
    read.key = std::string(layout.capacity, 'A');
    read.review.enabled = false;
    while (capture.read(bgr)) {
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        read.guard = true;
        v.guarded.push_back(scan::ReadSheet(rgba, read));
        read.guard = false;
        v.unguarded.push_back(scan::ReadSheet(rgba, read));
    }
    fs::remove(file);
    return v;
}

std::vector<Video> ReadVideos(const char* level, int count) {
    std::vector<Video> videos(count);
    ForEachOnEveryCore(count, [&](int i) { videos[i] = ReadVideo(level, i); });
    return videos;
}

struct Tally {
    int right = 0, misread = 0, none = 0;
    std::vector<double> addedMs;  // per video with a result and a first reading frame
};

bool Right(const scan::SheetReading& r, const form::FrameTruth& t) {
    return r.code == t.code && r.answers.answers.substr(0, t.answers.size()) ==
                                   t.answers.substr(0, r.answers.answers.size()) &&
           r.numberText == t.number;
}

void Play(const std::vector<scan::SheetReading>& frames, const form::FrameTruth& truth,
          scan::AgreementOptions options, Tally& t) {
    scan::FrameAgreement agreement(options);
    long firstRead = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].read && firstRead < 0) firstRead = static_cast<long>(i);
        if (auto taken = agreement.add(frames[i])) {
            (Right(*taken, truth) ? t.right : t.misread)++;
            t.addedMs.push_back(1000.0 * (static_cast<long>(i) - firstRead) / kFps);
            return;
        }
    }
    ++t.none;
}

void PrintTable(int videos) {
    std::printf("Hand-held videos, %d per level, 3 s at %.0f fps: right / misread / no result, "
                "and the time added after the first frame that reads (mean, 95th, max ms)\n",
                videos, kFps);
    std::printf("%-7s %-6s %-6s %-18s %-22s %s\n", "level", "guard", "agree", "right/mis/none", "added ms", "frames read wrong alone");
    for (const char* level : {"clean", "normal", "hard"}) {
        const std::vector<Video> all = ReadVideos(level, videos);
        for (bool guard : {false, true})
            for (scan::AgreementOptions a : {scan::AgreementOptions{1, 1}, scan::AgreementOptions{2, 10},
                                             scan::AgreementOptions{3, 10}}) {
                Tally t;
                int wrongFrames = 0, readFrames = 0;
                for (const Video& v : all) {
                    Play(guard ? v.guarded : v.unguarded, v.truth, a, t);
                    for (const auto& r : guard ? v.guarded : v.unguarded)
                        if (r.read) ++readFrames, wrongFrames += !Right(r, v.truth);
                }
                std::sort(t.addedMs.begin(), t.addedMs.end());
                double mean = 0;
                for (double ms : t.addedMs) mean += ms / t.addedMs.size();
                const double p95 = t.addedMs.empty() ? 0 : t.addedMs[(t.addedMs.size() * 95) / 100 == t.addedMs.size() ? t.addedMs.size() - 1 : (t.addedMs.size() * 95) / 100];
                const double max = t.addedMs.empty() ? 0 : t.addedMs.back();
                char agree[16], counts[32];
                std::snprintf(agree, sizeof agree, "%d/%d", a.frames, a.within);
                std::snprintf(counts, sizeof counts, "%d / %d / %d", t.right, t.misread, t.none);
                std::printf("%-7s %-6s %-6s %-18s %6.0f %6.0f %6.0f   %d of %d\n", level, guard ? "on" : "off",
                            agree, counts, mean, p95, max, wrongFrames, readFrames);
            }
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int videos = 20;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--videos=", 9) == 0) videos = std::max(1, std::atoi(argv[i] + 9));
    cv::setNumThreads(1);
    PrintTable(videos);
    return 0;
}
