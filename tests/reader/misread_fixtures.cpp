/*
 * Makes frames for the tests from the flat sheet that DrawSheetFrame draws, either laid on a dark
 * table with one corner mark spoiled, or projected as a pinhole camera would see it. Each way of
 * drawing has a matching way to map a sheet point into the frame: TableSceneToFrame for the table,
 * and for the photo the matrix that Photograph hands back, used through Apply. The drawing and its
 * mapping must change together, or tests will look for marks in the wrong place.
 */
#include "misread_fixtures.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

namespace zenvor::scan::testing {
namespace {

constexpr double kDegree = M_PI / 180;

// The tilt about x is applied first, then the one about y, then the roll. The roll comes last and
// so turns the picture without changing any depth.
cv::Matx33d Rotation(double rollDeg, double tiltXDeg, double tiltYDeg) {
    const double r = rollDeg * kDegree, x = tiltXDeg * kDegree, y = tiltYDeg * kDegree;
    const cv::Matx33d rz(std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0, 0, 0, 1);
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(x), -std::sin(x), 0, std::sin(x), std::cos(x));
    const cv::Matx33d ry(std::cos(y), 0, std::sin(y), 0, 1, 0, -std::sin(y), 0, std::cos(y));
    return rz * ry * rx;
}

// The pairs are matched by index, so both arrays must list the corners in the same order. OpenCV
// takes these points in single precision but returns a matrix of doubles.
cv::Matx33d Homography(const cv::Point2d (&from)[4], const cv::Point2d (&to)[4]) {
    cv::Point2f f[4], t[4];
    for (int i = 0; i < 4; ++i) {
        f[i] = cv::Point2f(static_cast<float>(from[i].x), static_cast<float>(from[i].y));
        t[i] = cv::Point2f(static_cast<float>(to[i].x), static_cast<float>(to[i].y));
    }
    return cv::Matx33d(cv::getPerspectiveTransform(f, t));
}

const cv::Point2d kSheetCorners[4] = {
    {0, 0}, {kSheetWidth, 0}, {kSheetWidth, kWarpHeight}, {0, kWarpHeight}};

}  // namespace

cv::Point2d Apply(const cv::Matx33d& h, cv::Point2d p) {
    const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1);
    return {v[0] / v[2], v[1] / v[2]};
}

// DrawSheetOnTable cuts the margin to whole pixels, so the two agree for whole-number margins.
cv::Point2d TableSceneToFrame(const TableScene& scene, cv::Point2d p) {
    const cv::Point2d inPaper = SceneToFrame(scene.sheet, p);
    return inPaper + cv::Point2d(scene.tableMargin, scene.tableMargin);
}

cv::Mat DrawSheetOnTable(const TableScene& scene) {
    const cv::Mat paper = DrawSheetFrame(scene.sheet);
    const int m = static_cast<int>(scene.tableMargin);
    cv::Mat frame(paper.rows + 2 * m, paper.cols + 2 * m, CV_8UC4, kTable);
    // The region shares the pixels of the frame, so the copy lands in the frame itself.
    paper.copyTo(frame(cv::Rect(m, m, paper.cols, paper.rows)));
    if (scene.breakMark) {
        // Ink across the ring, from the centre square to the frame, to the right of
        // the centre: the ring's two edge lines become one.
        const double k = scene.sheet.scale;
        const cv::Point2d c = TableSceneToFrame(scene, {kSheetWidth, kWarpHeight});
        cv::rectangle(frame, cv::Point(cvRound(c.x + 3 * k), cvRound(c.y - 1)),
                      cv::Point(cvRound(c.x + 9 * k), cvRound(c.y + 1)), kInk, cv::FILLED);
        // The bar is 20 by 12 sheet units, clearly not square, and is drawn only when the mark is
        // broken too.
        if (scene.oblongMark)
            cv::rectangle(frame, cv::Point(cvRound(c.x + 10 * k), cvRound(c.y - 6 * k)),
                          cv::Point(cvRound(c.x + 30 * k), cvRound(c.y + 6 * k)), kInk, cv::FILLED);
    }
    return frame;
}

cv::Mat Photograph(const SheetScene& scene, const CameraPose& pose, cv::Size size,
                   cv::Matx33d* sheetToFrame) {
    const double focal = size.width;
    // With no turn the depth equals the focal length and the two cancel, so the marked area is
    // exactly pose.across of the width: 0.55 of 640 gives 352 pixels.
    const double scale = pose.across * size.width / kSheetWidth;
    const cv::Matx33d r = Rotation(pose.rollDeg, pose.tiltXDeg, pose.tiltYDeg);
    const cv::Point2d middle(kSheetWidth / 2.0, kWarpHeight / 2.0);
    cv::Point2d flat[4], seen[4];
    for (int i = 0; i < 4; ++i) {
        flat[i] = SceneToFrame(scene, kSheetCorners[i]);
        const cv::Point2d q = (kSheetCorners[i] - middle) * scale;
        const cv::Vec3d v = r * cv::Vec3d(q.x, q.y, 0) + cv::Vec3d(0, 0, focal);
        seen[i] = {focal * v[0] / v[2] + size.width / 2.0, focal * v[1] / v[2] + size.height / 2.0};
    }
    if (sheetToFrame != nullptr) *sheetToFrame = Homography(kSheetCorners, seen);
    cv::Mat out;
    // The warp starts from pixels of the flat drawing, not from sheet units, so it needs its own
    // homography beside the one given to the caller.
    cv::warpPerspective(DrawSheetFrame(scene), out, Homography(flat, seen), size,
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, kPaper);
    return out;
}

}  // namespace zenvor::scan::testing
