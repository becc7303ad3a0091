// Still photos from the form simulator, read four ways: the reading rules alone, with
// the misread guard, with the retry ladder, and with both. First a table of sheets
// read right, misread and not read, with the mean time per photo on one core, for
// every layout at every simulator level (and how many misreads left a wrong answer off
// the sheet's review list, or read a wrong code or number: those no one is warned of);
// then the same photos as the JPEG files a phone writes, at 720p and 12 megapixels,
// read as zenvor-scan reads them (decoded, reduced when large, guard and ladder),
// against the floor of only decoding them as that reading does, in the same run and
// on one core: ours, floor, ours over floor, and the kernel's page faults a photo;
// then Google Benchmark timings of a photo.
//
//   bench_still [--sheets=N] [--levels=a,b] [--photos=N] [--sizes=WxH,..] [--no-table]
//               [--failures=DIR] [--fingerprint] [benchmark flags]
//
// N photos per layout and level (default 60), one frame per sheet, A4 and A5 taking
// turns, random students with the level's pencil (faint, erased marks), fixed seeds;
// --levels names the simulator levels to tabulate (default all), --sizes the JPEG
// photos' sizes (default 1280x720,4032x3024,3024x4032), --photos=0 leaves the JPEG
// table out; --failures writes every photo that the guard and ladder do not read right
// to DIR as PNG, with a line in DIR/failures.txt saying what went wrong; --fingerprint
// prints only a hash of every reading per level and JPEG size (guard and ladder), for
// changes meant to leave every reading as it was.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "decode.h"
#include "library_floor.h"
#include "every_core.h"
#include "form/filled_form.h"
#include "form/photo.h"
#include "scan/reader/still.h"

namespace {

using namespace zenvor;
using Clock = std::chrono::steady_clock;


struct Photo {
    cv::Mat rgba;
    form::FrameTruth truth;
    std::uint64_t seed = 0;
};

// `count` photos of layout `layout` at `level`, made on every core.
std::vector<Photo> MakePhotos(const char* level, int layout, int count) {
    std::vector<Photo> photos(count);
    const form::PhotoSettings settings = *form::PhotoSettingsForLevel(level);
    ForEachOnEveryCore(count, [&](int s) {
        const std::uint64_t seed = 310000 + 1000 * layout + s;
        std::mt19937_64 students(seed);
        form::FilledForm filled = form::RandomForm(scan::kLayouts[layout], students);
        form::ApplyPencil(filled, students, form::PencilForLevel(level));
        const auto paper = s % 2 ? form::Paper::A4 : form::Paper::A5;
        auto shots = form::SimulateHandHeld(form::FormGeometryFor(paper), filled, settings,
                                            1, seed);
        photos[s] = {shots[0].rgba, shots[0].truth, seed};
    });
    return photos;
}

struct Way {
    const char* name;
    bool guard;
    bool ladder;
    bool whiteIsPaper = true;  // off only for the rules alone...
    bool fromDarkness = true;  // ...as are reading from darkness
    bool registerGrid = true;  // and the local registration of the grid
};
const Way kWays[] = {{"rules alone", false, false, false, false, false},
                     {"guard", true, false},
                     {"ladder", false, true},
                     {"guard + ladder", true, true}};

scan::SheetReading ReadOne(const Photo& photo, const Way& way) {
    scan::ReadOptions options;
    options.guard = way.guard;
    options.whiteIsPaper = way.whiteIsPaper;
    options.fromDarkness = way.fromDarkness;
    options.registerGrid = way.registerGrid;
    options.key = std::string(scan::LayoutForCode(photo.truth.code)->capacity, 'A');
    return way.ladder ? scan::ReadStill(photo.rgba, options).reading
                      : scan::ReadSheet(photo.rgba, options);
}

struct Tally {
    int right = 0, misread = 0, notRead = 0;
    int silent = 0;  // misreads with a wrong answer, number column or code the review list does not hold
    double ms = 0;
};

// A misread a teacher would not be warned of: the code wrong with no code cell on the
// review list, a number column wrong off it, or a wrong answer off it.
bool Silent(const scan::SheetReading& r, const form::FrameTruth& truth) {
    const auto listed = [](const std::vector<int>& list, int n) {
        return std::find(list.begin(), list.end(), n) != list.end();
    };
    if (r.code != truth.code && r.review.codeReview.empty()) return true;
    for (std::size_t c = 0; c < 5; ++c)
        if ((c >= r.numberText.size() || c >= truth.number.size() || r.numberText[c] != truth.number[c]) &&
            !listed(r.review.numberReview, static_cast<int>(c + 1)))
            return true;
    if (r.code != truth.code) return false;
    const auto& review = r.review.review;
    for (std::size_t q = 0; q < r.answers.answers.size() && q < truth.answers.size(); ++q)
        if (r.answers.answers[q] != truth.answers[q] &&
            std::find(review.begin(), review.end(), static_cast<int>(q + 1)) == review.end())
            return true;
    return false;
}

// Where the photos not read right go, and what is said of each; empty: nowhere.
struct FailureLog {
    std::string folder;
    std::FILE* list = nullptr;
};

// What a misread got wrong: the code, the number, and each wrong question with its
// truth, a "?" after those on the review list.
std::string Differences(const scan::SheetReading& r, const form::FrameTruth& truth) {
    std::string text;
    if (r.code != truth.code) text += " code " + r.code + " not " + truth.code;
    if (r.numberText != truth.number) text += " number '" + r.numberText + "' not '" + truth.number + "'";
    if (r.code != truth.code) return text;
    const auto& review = r.review.review;
    for (std::size_t q = 0; q < r.answers.answers.size() && q < truth.answers.size(); ++q) {
        if (r.answers.answers[q] == truth.answers[q]) continue;
        const bool listed = std::find(review.begin(), review.end(), static_cast<int>(q + 1)) != review.end();
        text += " q" + std::to_string(q + 1) + " '" + r.answers.answers[q] + "' not '" + truth.answers[q] + "'" +
                (listed ? "?" : "");
    }
    return text;
}

void LogFailure(const FailureLog& log, const std::string& level, const Photo& p,
                const scan::SheetReading& r) {
    const std::string name = level + "-" + std::to_string(p.seed) + ".png";
    cv::Mat bgr;
    cv::cvtColor(p.rgba, bgr, cv::COLOR_RGBA2BGR);
    cv::imwrite(log.folder + "/" + name, bgr);
    std::string marks;
    for (const cv::Point2d& m : r.marks) marks += " (" + std::to_string(int(m.x)) + "," + std::to_string(int(m.y)) + ")";
    std::fprintf(log.list, "%s %s:%s; marks%s\n", name.c_str(), r.read ? "misread" : "not read",
                 r.read ? Differences(r, p.truth).c_str() : (" " + r.error.detail).c_str(), marks.c_str());
}

void Count(const std::vector<Photo>& photos, const Way& way, Tally& tally, const std::string& level,
           const FailureLog* failures) {
    for (const Photo& p : photos) {
        const auto start = Clock::now();
        const scan::SheetReading r = ReadOne(p, way);
        tally.ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const bool right = r.read && r.code == p.truth.code && r.answers.answers == p.truth.answers &&
                           r.numberText == p.truth.number;
        if (!r.read)
            ++tally.notRead;
        else if (right)
            ++tally.right;
        else {
            ++tally.misread;
            tally.silent += Silent(r, p.truth);
        }
        if (!right && failures != nullptr) LogFailure(*failures, level, p, r);
    }
}

void PrintTable(int sheets, const std::string& levels, const FailureLog& failures) {
    std::printf("Still photos, %d per layout and level, one core; right / misread / not read, "
                "mean ms a photo\n",
                sheets);
    std::printf("%-7s %-15s %-16s %-16s %-16s %-16s %8s\n", "level", "reading", "20 questions",
                "30 questions", "40 questions", "all", "ms");
    for (const std::string_view name : form::PhotoLevels()) {
        if (!levels.empty() && levels.find("," + std::string(name) + ",") == std::string::npos) continue;
        const std::string level(name);
        std::vector<std::vector<Photo>> byLayout;
        for (int l = 0; l < 3; ++l) byLayout.push_back(MakePhotos(level.c_str(), l, sheets));
        cv::setNumThreads(1);
        for (const Way& way : kWays) {
            Tally all;
            std::string cells;
            for (int l = 0; l < 3; ++l) {
                Tally t;
                const bool logged = failures.list != nullptr && way.guard && way.ladder;
                Count(byLayout[l], way, t, level, logged ? &failures : nullptr);
                char cell[32];
                std::snprintf(cell, sizeof cell, "%d / %d / %d", t.right, t.misread, t.notRead);
                char padded[40];
                std::snprintf(padded, sizeof padded, "%-16s ", cell);
                cells += padded;
                all.right += t.right, all.misread += t.misread, all.notRead += t.notRead, all.ms += t.ms;
                all.silent += t.silent;
            }
            const int total = 3 * sheets;
            char sum[40];
            std::snprintf(sum, sizeof sum, "%d / %d / %d", all.right, all.misread, all.notRead);
            std::printf("%-7s %-15s %s%-16s %8.1f   (%.1f %% right, %d misread off the review list)\n", level.c_str(),
                        way.name, cells.c_str(), sum, all.ms / total, 100.0 * all.right / total, all.silent);
        }
        cv::setNumThreads(-1);
    }
    std::fflush(stdout);
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct JpegPhoto {
    std::vector<unsigned char> bytes;
    form::FrameTruth truth;
};

// `count` photos at `size` of the "normal" level, all three layouts in turn, as JPEGs
// of quality 90.
std::vector<JpegPhoto> MakeJpegs(cv::Size size, int count) {
    std::vector<JpegPhoto> photos(count);
    form::PhotoSettings settings = *form::PhotoSettingsForLevel("normal");
    settings.frameSize = size;
    settings.jpegMin = settings.jpegMax = 0;  // the file's own compression is the one
    const double scale = std::max(size.width, size.height) / 1280.0;
    settings.blurMin *= scale, settings.blurMax *= scale;  // the same lens, more pixels
    ForEachOnEveryCore(count, [&](int s) {
        const std::uint64_t seed = 320000 + s;
        std::mt19937_64 students(seed);
        const form::FilledForm filled = form::RandomForm(scan::kLayouts[s % 3], students);
        const auto paper = s % 2 ? form::Paper::A4 : form::Paper::A5;
        auto shots = form::SimulateHandHeld(form::FormGeometryFor(paper), filled, settings, 1, seed);
        cv::Mat bgr;
        cv::cvtColor(shots[0].rgba, bgr, cv::COLOR_RGBA2BGR);
        cv::imencode(".jpg", bgr, photos[s].bytes, {cv::IMWRITE_JPEG_QUALITY, 90});
        photos[s].truth = shots[0].truth;
    });
    return photos;
}

scan::ReadOptions KeyedFor(const form::FrameTruth& truth) {
    scan::ReadOptions options;
    options.key = std::string(scan::LayoutForCode(truth.code)->capacity, 'A');
    return options;
}

// zenvor-scan's reading of a JPEG still, with the guard and the ladder, its working
// pictures kept from photo to photo as a zenvor-scan worker keeps them.
scan::SheetReading ReadJpeg(const JpegPhoto& p, scan::ReadBuffers& buffers) {
    cli::Decoded decoded = cli::DecodeJpeg(p.bytes, cli::kStillLongSide);
    const scan::ReducedPhoto photo{std::move(decoded.rgba), decoded.reduction, [&](int reduction) {
        return cli::DecodeJpegReduced(p.bytes, reduction).rgba;
    }};
    scan::ReadOptions options = KeyedFor(p.truth);
    options.buffers = &buffers;
    return scan::ReadReducedStill(photo, options).reading;
}

// The photo decoded as zenvor-scan decodes it, then only the reading rules' own library
// calls on it (library_floor.h), at the sheet's true corners.
int DecodeAndRulesCalls(const JpegPhoto& p) {
    const cli::Decoded decoded = cli::DecodeJpeg(p.bytes, cli::kStillLongSide);
    scan::Corners corners{};
    for (int i = 0; i < 4; ++i)
        corners[i] = (p.truth.corners[i] + cv::Point2d(0.5, 0.5)) / decoded.reduction - cv::Point2d(0.5, 0.5);
    return bench::RulesCalls(decoded.rgba, corners);
}

// The same decoded whole, as large photos were read before.
scan::SheetReading ReadJpegWhole(const JpegPhoto& p) {
    return scan::ReadStill(cli::DecodeJpeg(p.bytes).rgba, KeyedFor(p.truth)).reading;
}

bool Right(const scan::SheetReading& r, const form::FrameTruth& truth) {
    return r.read && r.code == truth.code && r.answers.answers == truth.answers && r.numberText == truth.number;
}

void PrintJpegTable(int count, const std::vector<cv::Size>& sizes) {
    std::printf("\nJPEG photos of the normal level, %d a size, one core: read as zenvor-scan reads "
                "them against only decoding them so (the floor)\n", count);
    std::printf("then the decode with only the reading rules' own library calls (mark search on the half-size "
                "copy, warp, binarisation) against the same floor\n");
    std::printf("%-10s %-6s %-14s %9s %9s %7s %9s %7s %12s %12s   %s\n", "size", "decode", "right/mis/none", "ours ms",
                "floor ms", "ratio", "rules ms", "ratio", "faults ours", "faults floor", "decoded whole: ms, right");
    for (const cv::Size size : sizes) {
        const std::vector<JpegPhoto> photos = MakeJpegs(size, count);
        cv::setNumThreads(1);
        Tally tally;
        double floorMs = 0, rulesMs = 0;
        long oursFaults = 0, floorFaults = 0;
        int reduction = 1;
        double wholeMs = 0;
        int wholeRight = 0;
        scan::ReadBuffers buffers;
        for (const JpegPhoto& p : photos) {
            long faults = MinorFaults();
            auto start = Clock::now();
            const cli::Decoded decoded = cli::DecodeJpeg(p.bytes, cli::kStillLongSide);
            floorMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            floorFaults += MinorFaults() - faults;
            benchmark::DoNotOptimize(decoded.rgba.data);
            reduction = decoded.reduction;

            faults = MinorFaults();
            start = Clock::now();
            const scan::SheetReading r = ReadJpeg(p, buffers);
            tally.ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            oursFaults += MinorFaults() - faults;
            start = Clock::now();
            benchmark::DoNotOptimize(DecodeAndRulesCalls(p));
            rulesMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (!r.read) ++tally.notRead;
            else if (Right(r, p.truth)) ++tally.right;
            else ++tally.misread;

            if (reduction == 1) continue;
            start = Clock::now();
            wholeRight += Right(ReadJpegWhole(p), p.truth);
            wholeMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        cv::setNumThreads(-1);
        char name[24], outcome[40], decode[16];
        std::snprintf(name, sizeof name, "%dx%d", size.width, size.height);
        std::snprintf(outcome, sizeof outcome, "%d / %d / %d", tally.right, tally.misread, tally.notRead);
        std::snprintf(decode, sizeof decode, "1/%d", reduction);
        const double n = static_cast<double>(photos.size());
        std::printf("%-10s %-6s %-14s %9.1f %9.1f %7.2f %9.1f %7.2f %12.0f %12.0f", name, decode, outcome, tally.ms / n,
                    floorMs / n, tally.ms / floorMs, rulesMs / n, rulesMs / floorMs, oursFaults / n, floorFaults / n);
        if (reduction > 1) std::printf("   %.1f, %d", wholeMs / n, wholeRight);
        std::printf("\n");
    }
    std::fflush(stdout);
}

// A photo per iteration, taking the level's photos in turn (all three layouts).
void BM_Still(benchmark::State& state, const char* level, Way way) {
    static std::vector<Photo> photos[3];
    std::vector<Photo>& mine = photos[state.range(0)];
    if (mine.empty())
        for (int l = 0; l < 3; ++l)
            for (Photo& p : MakePhotos(level, l, 12)) mine.push_back(std::move(p));
    cv::setNumThreads(1);
    size_t i = 0;
    int read = 0;
    for (auto _ : state) {
        const scan::SheetReading r = ReadOne(mine[i++ % mine.size()], way);
        read += r.read;
        benchmark::DoNotOptimize(r.answers.dogru);
    }
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
    cv::setNumThreads(-1);
}

// Photos no rung reads, so every rung is paid for: the table alone, and a sheet whose
// orientation mark a thumb covers (marks and print to search through at every rung).
cv::Mat Unreadable(bool sheet) {
    const form::PhotoSettings settings = *form::PhotoSettingsForLevel("normal");
    form::PhotoSimulator simulator(form::FormGeometryFor(form::Paper::A4),
                                   form::BlankForm(scan::kLayouts[0]), settings, 7);
    if (!sheet) return simulator.ShootEmpty().rgba;
    form::SimulatedFrame shot = simulator.Shoot(simulator.RandomPose());
    const auto& c = shot.truth.corners;
    // The orientation mark sits above the middle of the top mark line.
    const cv::Point2d top = (c[0] + c[1]) * 0.5, down = (c[3] - c[0]) * (1.0 / scan::kWarpHeight);
    const cv::Point2d mark = top - down * 60;
    cv::circle(shot.rgba, cv::Point(mark), static_cast<int>(cv::norm(down) * 40),
               cv::Scalar(190, 185, 180, 255), cv::FILLED);
    return shot.rgba;
}

void BM_StillUnreadable(benchmark::State& state, Way way) {
    static const cv::Mat photos[2] = {Unreadable(false), Unreadable(true)};
    cv::setNumThreads(1);
    const Photo photo{photos[state.range(0)], {}};
    scan::ReadOptions options;
    options.guard = way.guard;
    options.whiteIsPaper = way.whiteIsPaper;
    for (auto _ : state) {
        const scan::SheetReading r = way.ladder ? scan::ReadStill(photo.rgba, options).reading
                                                : scan::ReadSheet(photo.rgba, options);
        if (r.read) state.SkipWithError("the unreadable photo read");
        benchmark::DoNotOptimize(r.read);
    }
    cv::setNumThreads(-1);
}

// Everything a reading says, hashed (FNV-1a), the corrected sheet's pixels included: a
// change meant to be exact leaves every level's fingerprint as it was.
struct Fingerprint {
    std::uint64_t hash = 1469598103934665603ull;
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    void Add(const std::string& text) { Add(text.data(), text.size()), Add("|", 1); }
    void Add(const std::vector<int>& list) {
        for (int n : list) Add(&n, sizeof n);
        Add("|", 1);
    }
    void Add(const scan::SheetReading& r) {
        Add(&r.read, sizeof r.read);
        Add(r.error.detail);
        for (const cv::Point2d& m : r.marks) Add(&m, sizeof m);
        Add(&r.corners, sizeof r.corners);
        Add(r.code), Add(r.answers.answers), Add(r.numberText), Add(&r.gridShift, sizeof r.gridShift);
        Add(r.review.review), Add(r.review.numberReview), Add(r.review.codeReview);
        for (const scan::QuestionConfidence& q : r.review.questions) Add(&q.confidence, sizeof q.confidence);
        for (int y = 0; y < r.corrected.rows; ++y) Add(r.corrected.ptr(y), r.corrected.cols * r.corrected.elemSize());
    }
};

// --fingerprint: a line per level (guard and ladder) and per JPEG size: its fingerprint.
void PrintFingerprints(int sheets, const std::string& levels, int jpegs, const std::vector<cv::Size>& sizes) {
    cv::setNumThreads(1);
    for (const std::string_view name : form::PhotoLevels()) {
        if (!levels.empty() && levels.find("," + std::string(name) + ",") == std::string::npos) continue;
        Fingerprint print;
        for (int l = 0; l < 3; ++l)
            for (const Photo& p : MakePhotos(std::string(name).c_str(), l, sheets)) print.Add(ReadOne(p, kWays[3]));
        std::printf("%-7s %016llx\n", std::string(name).c_str(), static_cast<unsigned long long>(print.hash));
    }
    for (const cv::Size size : sizes) {
        Fingerprint print;
        scan::ReadBuffers buffers;
        for (const JpegPhoto& p : MakeJpegs(size, jpegs)) print.Add(ReadJpeg(p, buffers));
        std::printf("%dx%d %016llx\n", size.width, size.height, static_cast<unsigned long long>(print.hash));
    }
    std::fflush(stdout);
}

// A 720p JPEG per iteration, read as zenvor-scan reads it (range 1), only decoded as
// that reading decodes it (range 0, the floor), or decoded and put through the reading
// rules' own library calls alone (range 2), the photos taken in turn.
void BM_Jpeg720(benchmark::State& state) {
    static const std::vector<JpegPhoto> photos = MakeJpegs(cv::Size(1280, 720), 24);
    cv::setNumThreads(1);
    scan::ReadBuffers buffers;
    size_t i = 0;
    for (auto _ : state) {
        const JpegPhoto& p = photos[i++ % photos.size()];
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(cli::DecodeJpeg(p.bytes, cli::kStillLongSide).rgba.data);
        else if (state.range(0) == 1)
            benchmark::DoNotOptimize(ReadJpeg(p, buffers).read);
        else
            benchmark::DoNotOptimize(DecodeAndRulesCalls(p));
    }
    cv::setNumThreads(-1);
}

// The mark search of a decoded 720p photo alone (range 1, FindFrameMarks as the reading
// runs it, buffers kept) against the library calls of the rules' search on the half-size
// copy (range 0: the copy, its grey, blur, edges and contours), and our search of the
// half-size copy without the windows on the frame (range 2), the photos taken in turn.
void BM_Marks720(benchmark::State& state) {
    static const std::vector<cv::Mat> frames = [] {
        std::vector<cv::Mat> decoded;
        for (const JpegPhoto& p : MakeJpegs(cv::Size(1280, 720), 24))
            decoded.push_back(cli::DecodeJpeg(p.bytes, cli::kStillLongSide).rgba);
        return decoded;
    }();
    cv::setNumThreads(1);
    scan::ReadBuffers buffers;
    scan::ReadOptions options;
    options.buffers = &buffers;
    size_t i = 0;
    for (auto _ : state) {
        const cv::Mat& frame = frames[i++ % frames.size()];
        if (state.range(0) == 0) {
            cv::Mat half;
            cv::resize(frame, half, cv::Size(frame.cols / 2, frame.rows / 2), 0, 0, cv::INTER_AREA);
            benchmark::DoNotOptimize(bench::MarkSearchCalls(half));
        } else if (state.range(0) == 2) {
            cv::cvtColor(frame, buffers.coarse.grey, cv::COLOR_RGBA2GRAY);
            cv::resize(buffers.coarse.grey, buffers.coarse.half, cv::Size(frame.cols / 2, frame.rows / 2), 0, 0, cv::INTER_AREA);
            benchmark::DoNotOptimize(scan::FindNestedSquares(buffers.coarse.half, 100, 200, 3, &buffers.coarse.coarse).size());
        } else {
            benchmark::DoNotOptimize(scan::FindFrameMarks(frame, options, buffers).size());
        }
    }
    cv::setNumThreads(-1);
}

void Register() {
    benchmark::RegisterBenchmark("BM_Jpeg720", BM_Jpeg720)
        ->ArgName("read")
        ->DenseRange(0, 2)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark("BM_Marks720", BM_Marks720)
        ->ArgName("ours")
        ->DenseRange(0, 2)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    for (const Way& way : {kWays[1], kWays[3]})
        benchmark::RegisterBenchmark((std::string("BM_StillUnreadable/") + way.name).c_str(),
                                     BM_StillUnreadable, way)
            ->ArgName("sheet")
            ->DenseRange(0, 1)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    for (int l = 0; l < 3; ++l)
        for (const Way& way : kWays) {
            const char* level = form::PhotoLevels()[l].data();
            const std::string name = std::string("BM_Still/") + level + "/" + way.name;
            benchmark::RegisterBenchmark(name.c_str(), BM_Still, level, way)
                ->Arg(l)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
}

// "1280x720,4032x3024": the sizes named; malformed entries are left out.
std::vector<cv::Size> ParseSizes(const char* list) {
    std::vector<cv::Size> sizes;
    for (const char* p = list; *p != 0;) {
        int width = 0, height = 0, used = 0;
        if (std::sscanf(p, "%dx%d%n", &width, &height, &used) == 2 && width > 0 && height > 0)
            sizes.emplace_back(width, height);
        const char* comma = std::strchr(p, ',');
        if (comma == nullptr) break;
        p = comma + 1;
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    int sheets = 60;
    int jpegs = 24;
    bool table = true;
    bool fingerprint = false;
    std::string levels;  // ",a,b," or empty for every level
    FailureLog failures;
    std::vector<cv::Size> sizes = {cv::Size(1280, 720), cv::Size(4032, 3024), cv::Size(3024, 4032)};
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sheets=", 9) == 0)
            sheets = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--levels=", 9) == 0)
            levels = "," + std::string(argv[i] + 9) + ",";
        else if (std::strncmp(argv[i], "--photos=", 9) == 0)
            jpegs = std::max(0, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--failures=", 11) == 0)
            failures.folder = argv[i] + 11;
        else if (std::strncmp(argv[i], "--sizes=", 8) == 0)
            sizes = ParseSizes(argv[i] + 8);
        else if (std::strcmp(argv[i], "--no-table") == 0)
            table = false;
        else if (std::strcmp(argv[i], "--fingerprint") == 0)
            fingerprint = true;
        else
            rest.push_back(argv[i]);
    }
    if (!failures.folder.empty()) {
        failures.list = std::fopen((failures.folder + "/failures.txt").c_str(), "w");
        if (failures.list == nullptr) {
            std::fprintf(stderr, "bench_still: cannot write %s/failures.txt\n", failures.folder.c_str());
            return 2;
        }
    }
    if (fingerprint) {
        PrintFingerprints(sheets, levels, jpegs, sizes);
        return 0;
    }
    if (table) {
        PrintTable(sheets, levels, failures);
        if (jpegs > 0) PrintJpegTable(jpegs, sizes);
    }
    if (failures.list != nullptr) std::fclose(failures.list);
    int restCount = static_cast<int>(rest.size());
    Register();
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
