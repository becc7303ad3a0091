/*
 * Plays stored frames through the camera interface, with all progress made in poll(). Initializing
 * only sets a flag; the next poll reports the error or starts playing, and later polls each take
 * one more frame unless paused. Mirroring works on the camera's own copy of the picture, never on
 * the stored list.
 */
#pragma once
// A camera source that plays a list of frames, one per poll(), and can fail on command.
#include <vector>

#include <opencv2/core.hpp>

#include "platform/camera.h"

namespace zenvor {

class FrameListCamera final : public CameraSource {
public:
    explicit FrameListCamera(std::vector<cv::Mat> frames, bool frontFacing = false)
        : frames_(std::move(frames)), frontFacing_(frontFacing) {}

    // When set, initialize() raises the error event with this code instead.
    int failWithError = 0;

    void setEvents(Events events) override { events_ = std::move(events); }
    void initialize() override { pendingInit_ = true; }
    void poll() override {
        // Cleared first, so the flag describes the latest poll only.
        updated_ = false;
        if (pendingInit_) {
            pendingInit_ = false;
            if (failWithError != 0) {
                if (events_.error) events_.error(failWithError);
                return;
            }
            playing_ = true;
            // The first frame is taken before the event, so an initialized handler can already
            // read it if the list has one.
            advance();
            if (events_.initialized) events_.initialized();
            return;
        }
        if (playing_ && !paused_) advance();
    }
    const cv::Mat* currentFrame() const override { return current_.empty() ? nullptr : &current_; }
    bool didUpdateThisFrame() const override { return updated_; }
    bool isPlaying() const override { return playing_ && !paused_; }
    void pause() override {
        if (playing_) paused_ = true;
    }
    void play() override {
        // Resuming takes effect at once, but a start from stopped waits for the next poll.
        if (paused_) paused_ = false;
        else if (!playing_) initialize();
    }
    void stop() override {
        if (!playing_) return;
        // The position in the list is kept, so a restart goes on with the next frame.
        playing_ = false;
        paused_ = false;
        ++stops;
        if (events_.disposed) events_.disposed();
    }
    bool isFrontFacing() const override { return frontFacing_; }
    void setFlipHorizontal(bool flip) override {
        // Mirrors the picture already held, so a change shows even while paused; repeating the
        // same setting does nothing.
        if (flip != flip_ && !current_.empty()) cv::flip(current_, current_, 1);
        flip_ = flip;
    }
    void setDimFrontCameraWorkaround(bool on) override { dimWorkaround = on; }
    void setTorch(bool on) override { torch = on; }

    bool flipped() const { return flip_; }
    int framesDelivered() const { return static_cast<int>(next_); }
    int stops = 0;
    bool dimWorkaround = false;
    bool torch = false;

private:
    void advance() {
        // After the last frame the picture stays and no update is reported.
        if (next_ >= frames_.size()) return;
        const cv::Mat& f = frames_[next_++];
        // Copying a cv::Mat shares its pixels, so the clone keeps later in-place flips out of the
        // list.
        if (flip_) cv::flip(f, current_, 1); else current_ = f.clone();
        updated_ = true;
    }
    std::vector<cv::Mat> frames_;
    size_t next_ = 0;
    cv::Mat current_;
    Events events_;
    bool frontFacing_;
    bool flip_ = false;
    bool pendingInit_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool updated_ = false;
};

}  // namespace zenvor
