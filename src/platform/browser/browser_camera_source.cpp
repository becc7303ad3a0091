/*
 * Carries camera frames and events from the page to the screens through a small state machine. The
 * page's opened, failed and closed calls only queue work, which poll runs in order. A frame passes
 * from frameBuffer, where the page writes it, through frameWritten, which flags it, to takeFrame,
 * which copies it for the screens. The page and this source name each other by id_, which is
 * registered in a shared table for the source's lifetime.
 */
#include "platform/browser/browser_camera_source.h"

#include <opencv2/core.hpp>

#include "platform/browser/page.h"

namespace zenvor::browser {
namespace {

LiveTable<BrowserCameraSource>& Cameras() {
    static LiveTable<BrowserCameraSource> table;
    return table;
}

}  // namespace

BrowserCameraSource* BrowserCameraSource::find(int id) { return Cameras().find(id); }

BrowserCameraSource::BrowserCameraSource(CameraSettings settings)
    : settings_(std::move(settings)), front_(settings_.requestedIsFrontFacing) {
    id_ = Cameras().add(this);
}

BrowserCameraSource::~BrowserCameraSource() {
    if (state_ != State::Stopped) page::cameraClose(id_);
    Cameras().remove(id_);
}

void BrowserCameraSource::initialize() {
    if (state_ != State::Stopped) return;
    state_ = State::Opening;
    page::cameraOpen(id_, settings_.requestedWidth, settings_.requestedHeight, settings_.requestedFPS,
                     settings_.requestedIsFrontFacing);
}

void BrowserCameraSource::poll() {
    // Cleared first, so didUpdateThisFrame is true only between the poll that took a frame and the
    // next one.
    updated_ = false;
    while (!pending_.empty()) {
        // Taken off the queue before it runs, because a handler may call back into this source,
        // for example stop().
        auto event = std::move(pending_.front());
        pending_.pop_front();
        event();
    }
    if (state_ == State::Playing && incomingNew_) takeFrame();
}

void BrowserCameraSource::takeFrame() {
    incomingNew_ = false;
    // Flip code 1 mirrors left to right. Either branch copies, so the page can overwrite incoming_
    // while screens still read current_.
    if (flip_) cv::flip(incoming_, current_, 1);
    else incoming_.copyTo(current_);
    updated_ = true;
}

void BrowserCameraSource::pause() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    page::cameraPause(id_, true);
}

void BrowserCameraSource::play() {
    if (state_ == State::Paused) {
        state_ = State::Playing;
        page::cameraPause(id_, false);
    } else if (state_ == State::Stopped) {
        initialize();
    }
}

void BrowserCameraSource::stop() {
    if (state_ == State::Stopped) return;
    state_ = State::Stopped;
    // Drops a frame written but not yet taken, so it does not appear after a reopen. current_ is
    // kept, so currentFrame still returns the last picture.
    incomingNew_ = false;
    page::cameraClose(id_);
}

void BrowserCameraSource::setFlipHorizontal(bool flip) {
    if (flip == flip_) return;
    flip_ = flip;
    // Mirrors the picture already shown as well, so the change is visible while paused and matches
    // the frames that follow.
    if (!current_.empty()) cv::flip(current_, current_, 1);
}

void BrowserCameraSource::setTorch(bool on) {
    if (state_ == State::Playing || state_ == State::Paused) page::cameraTorch(id_, on);
}

void BrowserCameraSource::opened(int width, int height, bool front) {
    pending_.push_back([this, width, height, front] {
        // A stop() made while the camera was opening wins: the late event finds another state and
        // is dropped.
        if (state_ != State::Opening) return;
        front_ = front;
        // OpenCV takes rows first: a 640 by 480 video gives 480 rows of 640 four-byte pixels,
        // 1,228,800 bytes.
        incoming_.create(height, width, CV_8UC4);
        state_ = State::Playing;
        if (events_.initialized) events_.initialized();
    });
}

void BrowserCameraSource::failed(int code, const std::string& message) {
    (void)message;  // the page logs it; screens get the code, as from the desktop's source
    pending_.push_back([this, code] {
        if (state_ == State::Stopped) return;
        state_ = State::Stopped;
        if (events_.error) events_.error(code);
    });
}

void BrowserCameraSource::closed() {
    pending_.push_back([this] {
        if (events_.disposed) events_.disposed();
    });
}

unsigned char* BrowserCameraSource::frameBuffer(int width, int height) {
    if (state_ != State::Playing || width <= 0 || height <= 0) return nullptr;
    // A change of size reallocates the buffer and invalidates the earlier pointer, so the page has
    // to ask again for each frame.
    if (incoming_.cols != width || incoming_.rows != height) incoming_.create(height, width, CV_8UC4);
    return incoming_.data;
}

void BrowserCameraSource::frameWritten(int width, int height) {
    if (state_ != State::Playing || incoming_.cols != width || incoming_.rows != height) return;
    incomingNew_ = true;
}

}  // namespace zenvor::browser
