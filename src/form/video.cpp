#include "form/video.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace zenvor::form {

VideoOutcome WriteHandHeldVideo(const std::string& path, const FormGeometry& geometry,
                                const FilledForm& form, const PhotoSettings& settings,
                                const VideoOptions& options, std::uint64_t seed) {
    VideoOutcome outcome;
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), options.fps,
                           settings.frameSize);
    if (!writer.isOpened()) {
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
    cv::Mat bgr;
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
        cv::cvtColor(frame.rgba, bgr, cv::COLOR_RGBA2BGR);
        writer.write(bgr);
    }
    if (outcome.heldFrom >= total) outcome.truth = simulator.Shoot(held).truth;
    return outcome;
}

}  // namespace zenvor::form
