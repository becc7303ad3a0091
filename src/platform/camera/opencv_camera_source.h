#pragma once
// CameraSource on OpenCV: a camera device, a video file, one image or a folder of
// images, chosen by CameraSettings::source.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <opencv2/videoio.hpp>

#include "platform/camera.h"
#include "platform/log.h"

namespace zenvor {

// Codes of the error event.
enum CameraError : int {
    kCameraCannotOpenDevice = 1,  // the device number does not open or gives no picture
    kCameraCannotOpenFile = 2,    // the file is neither a readable image nor a playable video
    kCameraEmptyFolder = 3,       // the folder holds no image
    kCameraNoSuchPath = 4,        // nothing exists at the path
};

class OpenCvCameraSource final : public CameraSource {
public:
    using SteadyClock = std::chrono::steady_clock;
    // What a paced video measures its time with.
    using Now = std::function<SteadyClock::time_point()>;

    OpenCvCameraSource(CameraSettings settings, Log& log, Now now = SteadyClock::now);
    ~OpenCvCameraSource() override;  // releases quietly, without events

    void setEvents(Events events) override { events_ = std::move(events); }
    // Only records the request: the next poll() opens the source.
    void initialize() override { pendingOpen_ = true; }
    // Opens a pending request, or takes one new frame: a video or a folder gives one
    // frame per poll (a paced video the frame its time has come to, skipping those it
    // is late for, and none while the current one is still due), an image the same
    // picture every poll, a device its newest frame.
    void poll() override;
    const cv::Mat* currentFrame() const override { return frame_.empty() ? nullptr : &frame_; }
    bool didUpdateThisFrame() const override { return updated_; }
    bool isPlaying() const override { return kind_ != Kind::Closed && !paused_; }
    // A paused device stays open; a paused video or folder goes on where it stopped.
    void pause() override;
    void play() override;
    void stop() override;
    bool isFrontFacing() const override { return settings_.requestedIsFrontFacing; }
    void setFlipHorizontal(bool flip) override;
    // Neither has an effect on desktop cameras; kept for the callers' sake.
    void setDimFrontCameraWorkaround(bool on) override { dimWorkaround_ = on; }
    void setTorch(bool on) override { torch_ = on; }

private:
    enum class Kind { Closed, Device, Video, Image, Folder };
    void open();
    std::optional<int> openSource();
    bool openDevice(int index);
    bool openVideo(const std::filesystem::path& path);
    void nextFrame();
    bool readVideoFrame(cv::Mat& bgr);
    void nextPacedVideoFrame();
    void startVideoClock();
    bool readFolderFrame(cv::Mat& bgr);
    void deliver(const cv::Mat& picture);
    void release();
    void reachEnd();

    CameraSettings settings_;
    Log& log_;
    Events events_;
    Kind kind_ = Kind::Closed;
    cv::VideoCapture capture_;
    cv::Mat image_;                             // the still picture of an image source
    std::vector<std::filesystem::path> files_;  // the pictures of a folder source, by name
    size_t nextFile_ = 0;
    cv::Mat frame_;
    bool pendingOpen_ = false;
    bool paused_ = false;
    bool updated_ = false;
    bool flip_ = false;
    bool dimWorkaround_ = false;
    bool torch_ = false;
    // Pacing of a video: its frame rate (0: one frame per poll), when its frame 0
    // was due, the number of the frame shown, and when a pause began.
    Now now_;
    double videoFps_ = 0;
    SteadyClock::time_point videoStart_{};
    long long videoFrame_ = 0;
    int videoStarts_ = 0;  // times the video was (re)opened
    SteadyClock::time_point pausedAt_{};
};

}  // namespace zenvor
