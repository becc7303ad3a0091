#include "form/video.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "form/y4m_writer.h"

namespace zenvor::form {
namespace {

// Where the frames go: an MJPG AVI through OpenCV, or raw Y4M for a browser's fake camera.
class FrameSink {
public:
    FrameSink(const std::string& path, cv::Size size, double fps) {
        if (IsY4mPath(path)) {
            y4m_.emplace(path, size, fps);
        } else {
            avi_.open(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, size);
        }
    }
    bool opened() const { return y4m_ ? y4m_->ok() : avi_.isOpened(); }
    bool write(const cv::Mat& rgba) {
        if (y4m_) return y4m_->write(rgba);
        cv::cvtColor(rgba, bgr_, cv::COLOR_RGBA2BGR);
        avi_.write(bgr_);
        return true;
    }
    bool close() {
        if (y4m_) return y4m_->close();
        avi_.release();
        return true;
    }

private:
    std::optional<Y4mWriter> y4m_;
    cv::VideoWriter avi_;
    cv::Mat bgr_;
};

}  // namespace

bool IsY4mPath(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    return ext.size() == 4 && (ext == ".y4m" || ext == ".Y4M");
}

VideoOutcome WriteHandHeldVideo(const std::string& path, const FormGeometry& geometry,
                                const FilledForm& form, const PhotoSettings& settings,
                                const VideoOptions& options, std::uint64_t seed) {
    VideoOutcome outcome;
    FrameSink writer(path, settings.frameSize, options.fps);
    if (!writer.opened()) {
        outcome.write = {false, path + ": cannot open for writing"};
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
            outcome.write = {false, path + ": cannot write frame " + std::to_string(i)};
            return outcome;
        }
    }
    if (!writer.close()) {
        outcome.write = {false, path + ": cannot finish writing"};
        return outcome;
    }
    if (outcome.heldFrom >= total) outcome.truth = simulator.Shoot(held).truth;
    return outcome;
}

}  // namespace zenvor::form
