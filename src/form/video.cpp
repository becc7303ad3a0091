#include "form/video.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "form/render.h"
#include "form/y4m_writer.h"
#include "platform/stores/atomic_file.h"

namespace zenvor::form {
namespace {

// Where the frames go: an MJPG AVI through OpenCV's FFmpeg writer, or raw Y4M for a
// browser's fake camera; either into a file put in place only when it is complete.
class FrameSink {
public:
    FrameSink(const std::string& path, cv::Size size, double fps) : path_(path), file_(path, kOutputMode) {
        if (!file_.status()) return;
        if (IsY4mPath(path)) {
            y4m_.emplace(file_.temporary().string(), size, fps);
        } else {
            avi_.open(file_.temporary().string(), cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps,
                      size);
        }
    }
    // Why the file cannot be written, naming it; empty when it can.
    std::string openError() const {
        if (!file_.status()) return file_.status().error;
        if (y4m_ ? !y4m_->ok() : !avi_.isOpened()) return path_ + ": cannot open for writing";
        return {};
    }
    bool write(const cv::Mat& rgba) {
        if (y4m_) return y4m_->write(rgba);
        cv::cvtColor(rgba, bgr_, cv::COLOR_RGBA2BGR);
        avi_.write(bgr_);
        return true;
    }
    // Why the finished file is not in place, naming it; empty when it is. OpenCV's writer reports
    // no failed write, so the AVI is read back: a full disk leaves fewer frames.
    std::string close(int frames) {
        const std::string unwritten = path_ + ": cannot write the frames (is the disk full?)";
        if (y4m_ && !y4m_->close()) return unwritten;
        if (!y4m_) {
            avi_.release();
            cv::VideoCapture back(file_.temporary().string(), cv::CAP_FFMPEG);
            if (!back.isOpened() || back.get(cv::CAP_PROP_FRAME_COUNT) != frames)
                return unwritten;
        }
        const IoResult done = file_.commit();
        return done.ok ? std::string() : done.error;
    }

private:
    std::string path_;
    ReplacingFile file_;
    std::optional<Y4mWriter> y4m_;
    cv::VideoWriter avi_;
    cv::Mat bgr_;
};

}  // namespace

bool IsY4mPath(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".y4m";
}

VideoOutcome WriteHandHeldVideo(const std::string& path, const FormGeometry& geometry,
                                const FilledForm& form, const PhotoSettings& settings,
                                const VideoOptions& options, std::uint64_t seed) {
    VideoOutcome outcome;
    FrameSink writer(path, settings.frameSize, options.fps);
    if (std::string why = writer.openError(); !why.empty()) {
        outcome.write = {false, why};
        return outcome;
    }
    PhotoSimulator simulator(geometry, form, settings, seed);
    const SheetPose held = simulator.RandomPose();
    const int total = std::max(1, static_cast<int>(std::lround(options.seconds * options.fps)));
    const int empty = static_cast<int>(total * options.emptyPart);
    const int entering = static_cast<int>(total * options.enterPart);
    outcome.frames = total;
    outcome.heldFrom = std::min(total, empty + entering);
    // Starts a frame height below its place: just the top edge of the paper shows.
    const double startDrop = settings.frameSize.height * 0.9;
    for (int i = 0; i < total; ++i) {
        SimulatedFrame frame;
        if (i < empty) {
            frame = simulator.ShootEmpty();
        } else {
            // Jitter about the held pose: a hand trembles, it does not drift away.
            SheetPose pose = simulator.Jitter(held);
            if (i < outcome.heldFrom) {
                const double t = static_cast<double>(i - empty + 1) / (entering + 1);
                const double eased = 1 - (1 - t) * (1 - t);  // slows down as it arrives
                pose.shift.y += (1 - eased) * startDrop;
                pose.rollDeg += (1 - eased) * 8;
            }
            frame = simulator.Shoot(pose);
            if (i == outcome.heldFrom) outcome.truth = frame.truth;
        }
        if (!writer.write(frame.rgba)) {
            outcome.write = {false, path + ": cannot write frame " + std::to_string(i) + " (is the disk full?)"};
            return outcome;
        }
    }
    if (std::string why = writer.close(total); !why.empty()) {
        outcome.write = {false, why};
        return outcome;
    }
    if (outcome.heldFrom >= total) outcome.truth = simulator.Shoot(held).truth;
    return outcome;
}

}  // namespace zenvor::form
