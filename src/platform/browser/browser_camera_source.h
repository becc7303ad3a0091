#pragma once
// CameraSource on the page's getUserMedia: the page draws each new video frame into
// a buffer this source hands it (one copy into wasm memory) and the source takes it
// as its current frame on the next poll(). Events from the page wait for poll() too,
// so they reach the screen inside a frame, as on the desktop.
#include <deque>
#include <functional>
#include <string>

#include "platform/browser/live_table.h"
#include "platform/camera.h"

namespace zenvor::browser {

class BrowserCameraSource final : public CameraSource {
public:
    explicit BrowserCameraSource(CameraSettings settings);
    ~BrowserCameraSource() override;
    BrowserCameraSource(const BrowserCameraSource&) = delete;
    BrowserCameraSource& operator=(const BrowserCameraSource&) = delete;

    void setEvents(Events events) override { events_ = std::move(events); }
    void initialize() override;
    void poll() override;
    const cv::Mat* currentFrame() const override { return current_.empty() ? nullptr : &current_; }
    bool didUpdateThisFrame() const override { return updated_; }
    bool isPlaying() const override { return state_ == State::Playing; }
    void pause() override;
    void play() override;
    void stop() override;
    bool isFrontFacing() const override { return front_; }
    void setFlipHorizontal(bool flip) override;
    void setDimFrontCameraWorkaround(bool on) override { dimWorkaround_ = on; }
    void setTorch(bool on) override;

    // The page's side (exports.cpp).
    void opened(int width, int height, bool front);
    void failed(int code, const std::string& message);
    void closed();
    // Where the page copies a frame of this size; nullptr when no frame is wanted.
    unsigned char* frameBuffer(int width, int height);
    void frameWritten(int width, int height);

    static BrowserCameraSource* find(int id);

private:
    enum class State { Stopped, Opening, Playing, Paused };
    void takeFrame();

    CameraSettings settings_;
    Events events_;
    int id_ = 0;
    State state_ = State::Stopped;
    bool front_ = false;
    bool flip_ = false;
    bool dimWorkaround_ = false;  // kept, and changes nothing, as on the desktop
    cv::Mat incoming_;     // the page writes here
    bool incomingNew_ = false;
    cv::Mat current_;      // what screens see
    bool updated_ = false;
    std::deque<std::function<void()>> pending_;  // events for the next poll()
};

}  // namespace zenvor::browser
