/*
 * Runs the contour reader screen from camera frame to corrected picture. update copies each new
 * frame, shows it and hands every second one to StartThread, which finds the marks, has the
 * corners chosen and stores the warped sheet in outputMat. Finding them sets stopMe, which nothing
 * in this object clears afterwards: the next new frame stops the source and shows outputMat
 * instead. clickXY draws the calibration grid on a copy of outputMat, so it has nothing to draw on
 * before that freeze.
 */
#include "contour_reader/optik_oku2.h"

#include <charconv>
#include <exception>
#include <string>

#include <opencv2/imgproc.hpp>

#include "contour_reader/calibration_grid.h"
#include "contour_reader/contour_marks.h"
#include "contour_reader/texture_copy.h"

namespace zenvor::contour {
namespace {

// Edge detector of the mark search: thresholds and aperture.
constexpr double kCanny1 = 100;
constexpr double kCanny2 = 200;
constexpr int kCannyAperture = 3;
const cv::Scalar kMarkBoxColour(255, 0, 0, 255);
constexpr int kMarkBoxThickness = 2;
constexpr int kMarksNeeded = 5;

// Coordinates in the diagnostic lines: the shortest text that reads back the same.
std::string Coordinate(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

CameraSettings CameraSettingsFromJson(const nlohmann::json& j) {
    CameraSettings c;
    const std::string device = j.value("requestedDeviceName", std::string());
    // An empty name leaves the default source of CameraSettings in place.
    if (!device.empty()) c.source = device;
    c.requestedWidth = j.value("requestedWidth", c.requestedWidth);
    c.requestedHeight = j.value("requestedHeight", c.requestedHeight);
    c.requestedFPS = j.value("requestedFPS", c.requestedFPS);
    c.requestedIsFrontFacing = j.value("requestedIsFrontFacing", c.requestedIsFrontFacing);
    return c;
}

}  // namespace

optik_oku2::optik_oku2(const Services& services) : Scene(services) {
    useLayout(kSceneName);
    cameraSurface = &widget<RawPicture>("cameraSurface");
    img = &widget<RawPicture>("img");
    inpx = &widget<TextInput>("inpx");
    inpy = &widget<TextInput>("inpy");
    x_aralik = &widget<TextInput>("x_aralik");
    y_aralik = &widget<TextInput>("y_aralik");
    soru = &widget<TextInput>("soru");
    secenek = &widget<TextInput>("secenek");
    yuvarlak = &widget<TextInput>("yuvarlak");
    // Without a "cameraSource" entry an empty object is read, and the settings keep their
    // defaults.
    cameraSettings_ = CameraSettingsFromJson(values().value("cameraSource", nlohmann::json::object()));

    handle("OnPlayButtonClick", [this] { OnPlayButtonClick(); });
    handle("OnPauseButtonClick", [this] { OnPauseButtonClick(); });
    handle("OnStopButtonClick", [this] { OnStopButtonClick(); });
    handle("OnChangeCameraButtonClick", [this] { OnChangeCameraButtonClick(); });
    handle("clickXY", [this] { clickXY(); });
    handle("OnBackButtonClick", [this] { OnBackButtonClick(); });
    handle("Restart", [this] { Restart(); });
}

// Closing the screen releases the camera source; its disposed event destroys the texture.
optik_oku2::~optik_oku2() {
    stopAllRoutines();
    // Stopped while the screen is whole: the source may report its disposal at once.
    if (camera_) camera_->close();
}

void optik_oku2::start() {
    device().setKeepAwake(true);
    fpsMonitor = widgets().find<Label>("fpsMonitor");
    openCamera();
}

void optik_oku2::openCamera() {
    // The preview is made once and reused by later calls, so cameraSettings_ counts only for the
    // first one. Later changes have to go through camera_->settings().
    if (!camera_) camera_ = std::make_unique<CameraPreview>(services(), *cameraSurface, cameraSettings_);
    CameraSource::Events events;
    events.initialized = [this] { OnCameraInitialized(); };
    events.disposed = [this] { OnCameraDisposed(); };
    events.error = [this](int code) { OnCameraError(code); };
    if (!camera_->open(std::move(events))) log().error("optik_oku2: no camera source on this device");
}

void optik_oku2::OnCameraInitialized() {
    log().info("OnCameraInitialized");
    const cv::Size frame = camera_->ready();
    const int screenWidth = device().screenWidth(), screenHeight = device().screenHeight();
    const std::string orientation(OrientationName(device().orientation()));
    log().info("Screen.width " + std::to_string(screenWidth) + " Screen.height " +
               std::to_string(screenHeight) + " Screen.orientation " + orientation);
    if (fpsMonitor != nullptr) {
        // Appended, not assigned: when the source is initialized again, as after a camera change,
        // another block of lines follows.
        fpsMonitor->text += "width: " + std::to_string(frame.width) + "\nheight: " +
                            std::to_string(frame.height) + "\norientation: " + orientation + "\n";
    }
}

void optik_oku2::OnCameraDisposed() {
    if (camera_) camera_->disposed();
}

void optik_oku2::OnCameraError(int errorCode) {
    log().error("OnCameraError " + std::to_string(errorCode));
}

void optik_oku2::update(double /*frameSeconds*/) {
    CameraSource* source = cameraSource();
    if (!source) return;
    source->poll();
    // Returning here keeps frameCounter a count of new frames, not of update calls.
    if (!source->isPlaying() || !source->didUpdateThisFrame()) return;
    const cv::Mat* frame = source->currentFrame();
    if (frame == nullptr || frame->empty()) return;
    // A copy: the search draws on it, and the source's frame is not ours to change.
    rgbaMat = frame->clone();

    if (stopMe) {
        source->stop();
        // CorrectPerspective has already reversed the rows and this copy reverses them again, so
        // the camera surface shows the warp as it was before its flip. The sprite in img shows it
        // flipped.
        CopyToTexture(outputMat, camera_->texture(), false);
    } else {
        CopyToTexture(rgbaMat, camera_->texture(), true);
    }
    showTexture();

    // The counter restarts at 1, because the increment below follows the reset. The first search
    // therefore runs on the third new frame, and later ones on the fifth, seventh and so on.
    if (frameCounter == 2) {
        StartThread();
        frameCounter = 0;
    }
    ++frameCounter;
}

void optik_oku2::showTexture() { cameraSurface->picture = camera_->texture(); }

void optik_oku2::StartThread() {
    // rgbaMat is still replaced by frames that arrive after the freeze; this return keeps them
    // from altering outputMat or the corners.
    if (stopMe) return;
    try {
        cv::Mat edges;
        cv::cvtColor(rgbaMat, grayMat, cv::COLOR_RGBA2GRAY);
        cv::Canny(grayMat, edges, kCanny1, kCanny2, kCannyAperture);
        grayMat = edges;

        std::vector<std::vector<cv::Point>> contours;
        Hierarchy hierarchy;
        cv::findContours(grayMat, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
        mark = 0;
        // Slots not filled in this search keep the indices of an earlier one. They are not used as
        // marks until five have been found, which overwrites all of them.
        FiveMarks found{A, B, C, D, E};
        std::vector<cv::Point2d> centres(contours.size());
        for (size_t i = 0; i < contours.size(); ++i) {
            // Computed for all contours, not just marks, because ChooseCorners looks centres up by
            // contour index.
            centres[i] = ContourCentre(contours[i]);
            if (!IsRegistrationMark(hierarchy, static_cast<int>(i))) continue;
            // The live picture was copied to the texture before the search, so the boxes do not
            // show there; they go into outputMat, which is warped from rgbaMat.
            cv::rectangle(rgbaMat, cv::boundingRect(contours[i]), kMarkBoxColour, kMarkBoxThickness);
            if (mark < kMarksNeeded) found[static_cast<size_t>(mark)] = static_cast<int>(i);
            // Counts on past five, so marksFound() can report 7 while the first five alone are
            // used.
            ++mark;
        }
        A = found[0], B = found[1], C = found[2], D = found[3], E = found[4];

        if (mark >= kMarksNeeded) {
            const CornerChoice choice = ChooseCorners(found, centres, mydistance);
            const MarkDistances& d = choice.distances;
            AB = d[0], AC = d[1], AD = d[2], AE = d[3], BC = d[4];
            BD = d[5], BE = d[6], CD = d[7], CE = d[8], DE = d[9];
            p1Point = choice.corners.p1Point;
            p2Point = choice.corners.p2Point;
            p3Point = choice.corners.p3Point;
            p4Point = choice.corners.p4Point;
        }

        // The points are present only if this search set them, since a search without enough marks
        // clears them below.
        if (const auto c = corners()) {
            logCorners();
            stopMe = true;
            // The corners land on a 480 x 640 rectangle, but outputMat keeps the size of the
            // frame.
            outputMat = CorrectPerspective(rgbaMat, *c, width, height);
            showCorrectedPicture();
            return;
        }
        clearCorners();
        stopMe = false;
    } catch (const cv::Exception& e) {
        log().error("Reader Error: " + e.err);
    } catch (const std::exception& e) {
        log().error(std::string("Reader Error: ") + e.what());
    }
}

std::optional<SheetCorners> optik_oku2::corners() const {
    if (!p1Point || !p2Point || !p3Point || !p4Point) return std::nullopt;
    return SheetCorners{*p1Point, *p2Point, *p3Point, *p4Point};
}

void optik_oku2::clearCorners() {
    p1Point.reset();
    p2Point.reset();
    p3Point.reset();
    p4Point.reset();
}

// Reads the four points without a test, so call it only after corners() has returned a value.
void optik_oku2::logCorners() const {
    std::string line;
    const std::array<std::pair<const char*, cv::Point2d>, 4> points{{
        {"p1:", *p1Point}, {"----p2:", *p2Point}, {"----p3:", *p3Point}, {"----p4:", *p4Point}}};
    for (const auto& [label, p] : points) line += label + Coordinate(p.x) + "-" + Coordinate(p.y);
    log().info(line);
}

void optik_oku2::showCorrectedPicture() {
    // A matrix of its own, so the sprite does not share pixels with outputMat.
    cv::Mat sprite;
    CopyToTexture(outputMat, sprite, true);
    img->picture = sprite;
    img->pivot = {0.5, 0.5};
}

// Play goes on after a pause; a stopped source opens again, and its ready event
// makes a fresh texture.
void optik_oku2::OnPlayButtonClick() {
    if (cameraSource()) cameraSource()->play();
}

// The picture stays on the last frame: a pause releases nothing.
void optik_oku2::OnPauseButtonClick() {
    if (cameraSource()) cameraSource()->pause();
}

void optik_oku2::OnStopButtonClick() {
    if (cameraSource()) cameraSource()->stop();
}

void optik_oku2::OnChangeCameraButtonClick() {
    if (!cameraSource()) return;
    // The facing is read from the open source and stored before the close, since openCamera
    // reopens with these settings.
    camera_->settings().requestedIsFrontFacing = !cameraSource()->isFrontFacing();
    camera_->close();
    openCamera();
}

void optik_oku2::clickXY() { startRoutine(CEVAPOKU_Zvr2(outputMat)); }

// A cv::Mat passed by value still shares its pixels, so the circles go on a clone. outputMat stays
// without circles, and each click shows one grid, not the sum of earlier ones.
Routine optik_oku2::CEVAPOKU_Zvr2(cv::Mat picture) {
    cv::Mat copy = picture.clone();
    if (copy.empty()) {
        // Before the first freeze there is nothing to draw on.
        log().info("CEVAPOKU_Zvr2: no corrected picture yet");
        co_return;
    }
    const CalibrationGrid grid = ReadCalibrationGrid(
        {inpx->text, inpy->text, x_aralik->text, y_aralik->text, soru->text, secenek->text,
         yuvarlak->text},
        ProcessNumberFormat());
    DrawCalibrationGrid(copy, grid);
    // The same flag as for the frozen picture in update, so the grid appears over the picture in
    // the same orientation.
    CopyToTexture(copy, camera_->texture(), false);
    showTexture();
    copy.release();
    co_await wait(0.1);
}

void optik_oku2::OnBackButtonClick() { loadScene(std::string(kBackScene)); }

// A fresh copy of this screen: live again, with an empty pair list.
void optik_oku2::Restart() { loadScene(std::string(kSceneName)); }

void RegisterContourReaderScene(SceneRegistry& registry) {
    registry.add<optik_oku2>(std::string(optik_oku2::kSceneName));
}

}  // namespace zenvor::contour
