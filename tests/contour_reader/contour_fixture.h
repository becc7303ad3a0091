#pragma once
// A headless contour reader screen fed by a list of synthetic frames.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "contour_reader/optik_oku2.h"
#include "platform/fakes/frame_list_camera.h"
#include "platform/headless/headless_host.h"
#include "reader/fixtures.h"

namespace zenvor::contour::testing {

using Frames = std::vector<cv::Mat>;
using scan::testing::kInk;
using scan::testing::kPaper;

// Frames are portrait, the size of the rectangle the sheet is mapped onto.
constexpr int kFrameWidth = 480;
constexpr int kFrameHeight = 640;

inline cv::Mat PaperFrame() { return cv::Mat(kFrameHeight, kFrameWidth, CV_8UC4, kPaper); }

// Nested squares of `levels` alternating ink and paper squares; three make a mark.
inline cv::Mat FrameWithSquares(const std::vector<cv::Point2d>& centres, int levels = 3) {
    cv::Mat frame = PaperFrame();
    for (const cv::Point2d& c : centres) scan::testing::DrawNestedSquare(frame, c, 15, 5, levels);
    return frame;
}

// Four corner marks well inside the frame, and a fifth just inside the top-left one.
inline const std::vector<cv::Point2d> kCornerMarks{{40, 40}, {440, 40}, {440, 600}, {40, 600}};
inline const cv::Point2d kFifthMark{100, 90};

inline cv::Mat FiveMarkFrame() {
    std::vector<cv::Point2d> marks = kCornerMarks;
    marks.push_back(kFifthMark);
    return FrameWithSquares(marks);
}
inline cv::Mat FourMarkFrame() { return FrameWithSquares(kCornerMarks); }

class ContourScreen {
public:
    explicit ContourScreen(Frames frames, bool frontFacing = false, int cameraError = 0)
        : frames_(std::move(frames)), frontFacing_(frontFacing), cameraError_(cameraError) {
        RegisterContourReaderScene(host.registry);
        host.registry.add<Scene>(std::string(optik_oku2::kBackScene));
        host.camera = [this](const CameraSettings& settings) {
            requested.push_back(settings);
            auto cam = std::make_unique<FrameListCamera>(frames_, settings.requestedIsFrontFacing || frontFacing_);
            cam->failWithError = cameraError_;
            camera = cam.get();
            return cam;
        };
    }

    // Opens "optik_oku2": after it the camera is ready and the first frame was shown.
    optik_oku2& open() {
        host.start(std::string(optik_oku2::kSceneName));
        return screen();
    }
    optik_oku2& screen() { return host.scene<optik_oku2>(); }
    void frames(int n) { host.runner().frames(n); }
    RawPicture& surface() { return screen().widget<RawPicture>("cameraSurface"); }
    RawPicture& sprite() { return screen().widget<RawPicture>("img"); }
    int logCount(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : host.log.lines) n += l.text.rfind(prefix, 0) == 0;
        return n;
    }

    HeadlessHost host;
    FrameListCamera* camera = nullptr;  // the current screen's camera, owned by it
    std::vector<CameraSettings> requested;

private:
    Frames frames_;
    bool frontFacing_;
    int cameraError_;
};

inline bool SamePicture(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

inline cv::Mat Flipped(const cv::Mat& m) {
    cv::Mat f;
    cv::flip(m, f, 0);
    return f;
}

}  // namespace zenvor::contour::testing
