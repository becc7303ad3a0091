#include "platform/camera/opencv_camera_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

#include "platform/camera/rgba_frame.h"

namespace zenvor {
namespace fs = std::filesystem;

namespace {

bool isDeviceNumber(const std::string& source) {
    return !source.empty() && source.size() < 6 &&
           std::all_of(source.begin(), source.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Colour and grey as stored, orientation from EXIF applied, any bit depth.
cv::Mat readPicture(const fs::path& path) {
    return cv::imread(path.string(), cv::IMREAD_ANYCOLOR | cv::IMREAD_ANYDEPTH);
}

bool isPicture(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && cv::haveImageReader(path.string());
}

// Named as a picture: one no reader knows is a broken picture, not a video.
bool hasPictureName(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* known : {".jpg", ".jpeg", ".png", ".bmp", ".tif", ".tiff", ".webp"})
        if (ext == known) return true;
    return false;
}

std::vector<fs::path> picturesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (isPicture(entry.path())) files.push_back(entry.path());
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return files;
}

// FFmpeg reads every common video file; the other backends are tried only when it
// is missing from this OpenCV build or refuses the file.
// A file none of them plays makes each backend print its own exception; the log's one
// line says what went wrong, so they are kept quiet meanwhile.
bool openVideoFile(cv::VideoCapture& capture, const std::string& path) {
    const auto before = cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    const bool opened = capture.open(path, cv::CAP_FFMPEG) || capture.open(path, cv::CAP_ANY);
    cv::utils::logging::setLogLevel(before);
    return opened;
}

// Consecutive failed reads after which a device counts as gone.
constexpr int kDeviceReadAttempts = 30;
// Frame rates above this are taken for a broken header rather than paced.
constexpr double kMaxPacedFps = 240;

}  // namespace

OpenCvCameraSource::OpenCvCameraSource(CameraSettings settings, Log& log, Now now)
    : settings_(std::move(settings)), log_(log), now_(std::move(now)) {}

OpenCvCameraSource::~OpenCvCameraSource() { release(); }

void OpenCvCameraSource::poll() {
    updated_ = false;
    if (pendingOpen_) {
        pendingOpen_ = false;
        open();
        return;
    }
    if (kind_ != Kind::Closed && !paused_) nextFrame();
}

void OpenCvCameraSource::pause() {
    if (kind_ == Kind::Closed || paused_) return;
    paused_ = true;
    pausedAt_ = now_();
}

void OpenCvCameraSource::play() {
    if (paused_) {
        paused_ = false;
        // A paced video goes on from the frame it stopped at.
        videoStart_ += now_() - pausedAt_;
    } else if (kind_ == Kind::Closed) {
        initialize();
    }
}

void OpenCvCameraSource::open() {
    if (kind_ != Kind::Closed) stop();
    if (auto error = openSource()) {
        release();
        if (events_.error) events_.error(*error);
        return;
    }
    log_.info("Camera: opened " + settings_.source);
    if (events_.initialized) events_.initialized();
}

// Opens the source and takes its first frame; returns the error code on failure,
// after logging what went wrong.
std::optional<int> OpenCvCameraSource::openSource() {
    const std::string& source = settings_.source;
    if (isDeviceNumber(source)) {
        if (!openDevice(std::stoi(source))) return kCameraCannotOpenDevice;
        return std::nullopt;
    }
    const fs::path path(source);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        log_.error("Camera: no such file or folder: " + source);
        return kCameraNoSuchPath;
    }
    if (fs::is_directory(path, ec)) {
        files_ = picturesIn(path);
        if (files_.empty()) {
            log_.error("Camera: no image in the folder " + source);
            return kCameraEmptyFolder;
        }
        kind_ = Kind::Folder;
        nextFile_ = 0;
        cv::Mat picture;
        if (!readFolderFrame(picture)) {
            log_.error("Camera: no image in the folder " + source + " can be read");
            return kCameraCannotOpenFile;
        }
        deliver(toRgba(picture));
        return std::nullopt;
    }
    if (isPicture(path) || hasPictureName(path)) {
        cv::Mat picture = isPicture(path) ? readPicture(path) : cv::Mat();
        if (picture.empty()) {
            log_.error("Camera: cannot read the image " + source);
            return kCameraCannotOpenFile;
        }
        image_ = toRgba(picture);
        kind_ = Kind::Image;
        deliver(image_);
        return std::nullopt;
    }
    if (!openVideo(path)) return kCameraCannotOpenFile;
    return std::nullopt;
}

bool OpenCvCameraSource::openDevice(int index) {
    if (!capture_.open(index, cv::CAP_ANY)) {
        log_.error("Camera: cannot open the camera device " + std::to_string(index));
        return false;
    }
    if (settings_.requestedWidth > 0) capture_.set(cv::CAP_PROP_FRAME_WIDTH, settings_.requestedWidth);
    if (settings_.requestedHeight > 0) capture_.set(cv::CAP_PROP_FRAME_HEIGHT, settings_.requestedHeight);
    if (settings_.requestedFPS > 0) capture_.set(cv::CAP_PROP_FPS, settings_.requestedFPS);
    cv::Mat picture;
    if (!capture_.read(picture) || picture.empty()) {
        log_.error("Camera: the camera device " + std::to_string(index) + " gives no picture");
        return false;
    }
    kind_ = Kind::Device;
    deliver(toRgba(picture));
    return true;
}

bool OpenCvCameraSource::openVideo(const fs::path& path) {
    cv::Mat picture;
    if (!openVideoFile(capture_, path.string()) || !capture_.read(picture) || picture.empty()) {
        log_.error("Camera: cannot open " + path.string() + " as an image or a video");
        return false;
    }
    kind_ = Kind::Video;
    startVideoClock();
    deliver(toRgba(picture));
    return true;
}

// Frame 0 is due now; a rate the file does not state (or states absurdly) plays one
// frame per poll.
void OpenCvCameraSource::startVideoClock() {
    const double fps = capture_.get(cv::CAP_PROP_FPS);
    videoFps_ = settings_.paceVideo && std::isfinite(fps) && fps > 0 && fps <= kMaxPacedFps ? fps : 0;
    videoStart_ = now_();
    videoFrame_ = 0;
    ++videoStarts_;
}

void OpenCvCameraSource::nextPacedVideoFrame() {
    const std::chrono::duration<double> elapsed = now_() - videoStart_;
    const auto due = static_cast<long long>(std::floor(elapsed.count() * videoFps_ + 1e-9));
    if (due <= videoFrame_) return;  // the frame shown is still the one due
    // Frames it is late for are passed over without decoding them.
    for (long long skipped = videoFrame_ + 1; skipped < due; ++skipped)
        if (!capture_.grab()) break;
    cv::Mat picture;
    const int startsBefore = videoStarts_;
    if (!readVideoFrame(picture)) {
        reachEnd();
        return;
    }
    // Starting again at the end restarted the clock; otherwise the due frame is shown.
    if (videoStarts_ == startsBefore) videoFrame_ = due;
    deliver(toRgba(picture));
}

void OpenCvCameraSource::nextFrame() {
    cv::Mat picture;
    switch (kind_) {
        case Kind::Closed: return;
        case Kind::Image: deliver(image_); return;
        case Kind::Device: {
            for (int attempt = 0; attempt < kDeviceReadAttempts; ++attempt) {
                if (capture_.read(picture) && !picture.empty()) {
                    deliver(toRgba(picture));
                    return;
                }
            }
            log_.error("Camera: the camera device " + settings_.source + " stopped giving pictures");
            stop();
            return;
        }
        case Kind::Video:
            if (videoFps_ > 0) nextPacedVideoFrame();
            else if (readVideoFrame(picture)) deliver(toRgba(picture));
            else reachEnd();
            return;
        case Kind::Folder:
            if (readFolderFrame(picture)) deliver(toRgba(picture)); else reachEnd();
            return;
    }
}

bool OpenCvCameraSource::readVideoFrame(cv::Mat& picture) {
    if (capture_.read(picture) && !picture.empty()) return true;
    if (!settings_.loop) return false;
    // Not every backend can seek, so start again by opening the file anew.
    capture_.release();
    if (!openVideoFile(capture_, settings_.source) || !capture_.read(picture) || picture.empty()) return false;
    startVideoClock();
    return true;
}

// The next readable picture of the folder, starting again at the first when looping;
// files that no longer read are logged and skipped.
bool OpenCvCameraSource::readFolderFrame(cv::Mat& picture) {
    for (size_t tried = 0; tried < files_.size(); ++tried) {
        if (nextFile_ >= files_.size()) {
            if (!settings_.loop) return false;
            nextFile_ = 0;
        }
        const fs::path& file = files_[nextFile_++];
        picture = readPicture(file);
        if (!picture.empty()) return true;
        log_.error("Camera: skipped the unreadable image " + file.string());
    }
    return false;
}

void OpenCvCameraSource::setFlipHorizontal(bool flip) {
    if (flip != flip_ && !frame_.empty()) cv::flip(frame_, frame_, 1);
    flip_ = flip;
}

void OpenCvCameraSource::deliver(const cv::Mat& rgba) {
    if (flip_) cv::flip(rgba, frame_, 1); else frame_ = rgba.clone();
    updated_ = true;
}

void OpenCvCameraSource::reachEnd() {
    log_.info("Camera: end of " + settings_.source);
    stop();
}

void OpenCvCameraSource::stop() {
    pendingOpen_ = false;
    const bool wasOpen = kind_ != Kind::Closed;
    release();
    if (wasOpen && events_.disposed) events_.disposed();
}

void OpenCvCameraSource::release() {
    capture_.release();
    image_.release();
    files_.clear();
    nextFile_ = 0;
    frame_.release();
    kind_ = Kind::Closed;
    paused_ = false;
}

}  // namespace zenvor
