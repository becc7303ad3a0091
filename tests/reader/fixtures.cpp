/*
 * Draws the pictures the reader tests work on, either directly in sheet pixels or as a camera
 * frame. For a frame, DrawSheetFrame takes sheet coordinates through SceneToFrame, then draws
 * corner marks, code cells and bubbles with sub-pixel positions. Slant can afterwards warp the
 * finished frame.
 */
#include "fixtures.h"

#include <opencv2/imgproc.hpp>

namespace zenvor::scan::testing {
namespace {

constexpr int kShift = 4;  // sub-pixel drawing: coordinates in 1/16 pixel
constexpr double kOne = 1 << kShift;

// Rounds to the nearest 1/16 pixel, so 10.5 becomes 168. Calls given these points must also pass
// kShift, or OpenCV would take them for whole pixels.
cv::Point Fixed(cv::Point2d p) { return {cvRound(p.x * kOne), cvRound(p.y * kOne)}; }

void FillSquare(cv::Mat& frame, cv::Point2d c, double half, const cv::Scalar& colour) {
    cv::rectangle(frame, Fixed({c.x - half, c.y - half}), Fixed({c.x + half, c.y + half}), colour,
                  cv::FILLED, cv::LINE_8, kShift);
}

void Disc(cv::Mat& frame, cv::Point2d c, double radius, const cv::Scalar& colour, int thickness) {
    cv::circle(frame, Fixed(c), cvRound(radius * kOne), colour, thickness, cv::LINE_AA, kShift);
}

}  // namespace

cv::Mat BlankSheet(const cv::Scalar& colour) {
    return cv::Mat(kSheetHeight, kSheetWidth, CV_8UC4, colour);
}

void PaintAt(cv::Mat& sheet, int x, int y) {
    cv::rectangle(sheet, cv::Point(x - 1, y - 1), cv::Point(x + 1, y + 1), kPaint, cv::FILLED);
}

void PaintPlus(cv::Mat& sheet, int x, int y) {
    PaintPixels(sheet, {{x + 1, y}, {x - 1, y}, {x, y}, {x, y + 1}, {x, y - 1}});
}

void PaintPixels(cv::Mat& sheet, const std::vector<cv::Point>& pixels, const cv::Scalar& colour) {
    for (const cv::Point& p : pixels)
        sheet.at<cv::Vec4b>(p.y, p.x) =
            cv::Vec4b(colour[0], colour[1], colour[2], colour[3]);
}

cv::Vec4b PixelAt(const cv::Mat& picture, int x, int y) { return picture.at<cv::Vec4b>(y, x); }

void DrawNestedSquare(cv::Mat& frame, cv::Point2d centre, double half, double step, int levels) {
    // The largest square goes first, since each later one covers the middle of the last. With half
    // 12 and step 4 the half-sides are 12 (ink), 8 (paper) and 4 (ink).
    for (int level = 0; level < levels; ++level)
        FillSquare(frame, centre, half - level * step, level % 2 == 0 ? kInk : kPaper);
}

cv::Point2d SceneToFrame(const SheetScene& scene, cv::Point2d p) {
    return {scene.margin + p.x * scene.scale, scene.margin + p.y * scene.scale};
}

cv::Mat DrawSheetFrame(const SheetScene& s) {
    // The margin is added on both sides, leaving room for the outer parts of the marks centred on
    // the sheet's corners. At the default scale the width is 640 x 1.6 + 120 = 1144.
    const int width = cvCeil(kSheetWidth * s.scale + 2 * s.margin);
    const int height = cvCeil(kWarpHeight * s.scale + 2 * s.margin);
    cv::Mat frame(height, width, CV_8UC4, kPaper);
    const double k = s.scale;
    auto at = [&](double x, double y) { return SceneToFrame(s, {x, y}); };

    for (cv::Point2d corner : {cv::Point2d(0, 0), cv::Point2d(kSheetWidth, 0),
                               cv::Point2d(kSheetWidth, kWarpHeight), cv::Point2d(0, kWarpHeight)})
        DrawNestedSquare(frame, at(corner.x, corner.y), 12 * k, 4 * k);
    DrawNestedSquare(frame, at(s.orientationMark.x, s.orientationMark.y), 12 * k, 4 * k);

    // A code shorter than the row of cells leaves the remaining cells undrawn.
    for (size_t cell = 0; cell < s.code.size() && cell < kCodeCells.size(); ++cell) {
        if (s.code[cell] != '1') continue;
        const double x = kCodeCells[cell][0];
        cv::rectangle(frame, Fixed(at(x - 9, -6)), Fixed(at(x + 9, 15)), kInk, cv::FILLED,
                      cv::LINE_8, kShift);
    }

    const Layout* layout = LayoutForCode(s.code);
    // A code without a layout still gives a usable frame, with marks and code cells but no
    // bubbles.
    if (layout == nullptr) return frame;
    // A diameter of 0.76 option pitches leaves a gap between neighbouring options. The digit
    // bubbles use the same radius.
    const double radius = layout->optionPitch * 0.38;
    for (int q = 0; q < layout->capacity; ++q)
        for (int j = 0; j < 5; ++j) {
            const PixelPoint c = BubbleCentre(*layout, q, j);
            // Questions past the end of the answers, and those holding a blank, match no letter
            // and stay outlines.
            const bool filled = q < static_cast<int>(s.answers.size()) && s.answers[q] == "ABCDE"[j];
            Disc(frame, at(c.x, c.y), radius * k, kInk, filled ? cv::FILLED : 1);
        }
    for (int col = 0; col < 5; ++col)
        for (int d = 0; d < 10; ++d) {
            const PixelPoint c = DigitCentre(*layout, col, d);
            const bool filled = col < static_cast<int>(s.number.size()) && s.number[col] == '0' + d;
            Disc(frame, at(c.x, c.y), radius * k, kInk, filled ? cv::FILLED : 1);
        }
    return frame;
}

cv::Mat Slant(const cv::Mat& frame, const std::vector<cv::Point2f>& offsets) {
    const float w = static_cast<float>(frame.cols), h = static_cast<float>(frame.rows);
    const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // Offsets must hold four entries, ordered top-left, top-right, bottom-right, bottom-left. The
    // signs turn positive values inwards: (10, 5) at the top-right moves that corner to (w - 10,
    // 5).
    const cv::Point2f signs[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    cv::Point2f to[4];
    for (int i = 0; i < 4; ++i)
        to[i] = from[i] + cv::Point2f(signs[i].x * offsets[i].x, signs[i].y * offsets[i].y);
    cv::Mat slanted;
    // Ground uncovered by the slant is filled with paper, so no black edge appears in the frame.
    cv::warpPerspective(frame, slanted, cv::getPerspectiveTransform(from, to), frame.size(),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, kPaper);
    return slanted;
}

}  // namespace zenvor::scan::testing
