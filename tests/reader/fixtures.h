#pragma once
// Synthetic pictures for the reader tests, drawn with OpenCV: sheet pictures
// with painted or inked bubbles, and camera frames with nested-square marks.
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/layout.h"

namespace zenvor::scan::testing {

// Paper is grey on purpose: pure white saturates G and B and reads as a mark.
inline const cv::Scalar kPaper(200, 200, 200, 255);
inline const cv::Scalar kInk(30, 30, 30, 255);
inline const cv::Scalar kPaint(0, 255, 255, 255);

// A 640 x 497 RGBA sheet picture of one colour.
cv::Mat BlankSheet(const cv::Scalar& colour = kPaper);

// Paints the 3 x 3 square around (x, y), as the binarisation paints a blob.
void PaintAt(cv::Mat& sheet, int x, int y);
// Paints exactly the five samples of the mark test around (x, y).
void PaintPlus(cv::Mat& sheet, int x, int y);
// Paints single pixels.
void PaintPixels(cv::Mat& sheet, const std::vector<cv::Point>& pixels,
                 const cv::Scalar& colour = kPaint);

cv::Vec4b PixelAt(const cv::Mat& picture, int x, int y);

// A nested square centred at `centre`: `levels` squares alternating ink and paper,
// the outermost of half-side `half`, each `step` smaller. Three levels make a mark.
void DrawNestedSquare(cv::Mat& frame, cv::Point2d centre, double half, double step,
                      int levels = 3);

// A whole printed sheet, drawn in sheet coordinates scaled into a camera frame.
struct SheetScene {
    double scale = 1.6;                 // frame pixels per sheet pixel
    double margin = 60;                 // frame pixels around the sheet's corner marks
    std::string code = "00000";         // which code cells to fill
    std::string answers;                // letter or ' ' per question, as the student marked
    std::string number;                 // digit or ' ' per digit column
    cv::Point2d orientationMark{320, 60};  // in sheet pixels
};

// The frame of a scene, facing the camera squarely.
cv::Mat DrawSheetFrame(const SheetScene& scene);
// Where a sheet point lands in that frame.
cv::Point2d SceneToFrame(const SheetScene& scene, cv::Point2d sheetPoint);
// The frame seen at a slant: every corner of the picture moved inwards by its offset.
cv::Mat Slant(const cv::Mat& frame, const std::vector<cv::Point2f>& cornerOffsets);

}  // namespace zenvor::scan::testing
