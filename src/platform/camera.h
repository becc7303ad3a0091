#pragma once
// Camera source boundary: RGBA frames with initialised, disposed and error events.
#include <functional>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

namespace zenvor {

struct CameraSettings {
    // A device number ("0"), a video file, an image file or a folder of images.
    std::string source = "0";
    int requestedWidth = 640;
    int requestedHeight = 480;
    int requestedFPS = 30;
    bool requestedIsFrontFacing = false;
    // Video files and folders start again at the end instead of running dry.
    bool loop = false;
    // A video file plays at its own frame rate, as time passes, rather than one
    // frame per poll (which suits tools that read every frame as fast as they can).
    bool paceVideo = false;
};

class CameraSource {
public:
    struct Events {
        std::function<void()> initialized;
        std::function<void()> disposed;
        std::function<void(int errorCode)> error;
    };
    virtual ~CameraSource() = default;

    virtual void setEvents(Events events) = 0;
    // Asynchronous: the initialised or error event follows from a later poll().
    virtual void initialize() = 0;
    // Called once per displayed frame: raises pending events, takes the newest frame.
    virtual void poll() = 0;
    // The latest frame as 8-bit RGBA, or nullptr while there is none.
    virtual const cv::Mat* currentFrame() const = 0;
    // True when the frame returned by currentFrame() arrived in the last poll().
    virtual bool didUpdateThisFrame() const = 0;
    // True while frames arrive: opened, and neither paused nor stopped.
    virtual bool isPlaying() const = 0;
    // Stops delivering frames but keeps the camera and its last frame, which
    // currentFrame() goes on returning; no event. Nothing unless playing.
    virtual void pause() = 0;
    // Delivers frames again after pause(); on a stopped source, initialize().
    virtual void play() = 0;
    // Stops the camera; the disposed event follows.
    virtual void stop() = 0;
    virtual bool isFrontFacing() const = 0;
    // Mirrors every frame delivered from now on and the current one, so that a
    // screen that switches it on when the camera is ready never sees an unmirrored frame.
    virtual void setFlipHorizontal(bool flip) = 0;
    virtual void setDimFrontCameraWorkaround(bool on) = 0;
    virtual void setTorch(bool on) = 0;
};

}  // namespace zenvor
