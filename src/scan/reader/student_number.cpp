/*
 * Reads five columns of ten digit bubbles off the marked sheet, one character a column, and dots
 * each filled bubble on the result picture.
 */
#include <string>

#include "scan/reader/readers.h"
#include "scan/reader/sampling.h"

namespace zenvor::scan {
namespace {

constexpr int kDigitColumns = 5;
constexpr std::string_view kDigits = "0123456789";
const cv::Scalar kYellow(255, 255, 0, 255);

}  // namespace

std::string ReadStudentNumber(const Layout& layout, const cv::Mat& marked, cv::Mat& rgba) {
    detail::RequireSheetPicture(marked, "the marked sheet");
    detail::RequireSheetPicture(rgba, "the result picture");
    const cv::Mat source = detail::ReadableCopy(marked, rgba);
    std::string text;
    for (int column = 0; column < kDigitColumns; ++column) {
        int filled = 0, digit = 0;
        for (int d = 0; d < 10; ++d) {
            const PixelPoint c = DigitCentre(layout, column, d);
            if (!IsBubbleMarked(source, c.x, c.y)) continue;
            ++filled;
            digit = d;
            detail::DrawDot(rgba, c, kYellow, layout.numberDotThickness);
        }
        // `digit` is the last filled one and counts only when alone: 3 and 7 both filled give '*',
        // none a space, so the text keeps five characters.
        text += filled == 0 ? ' ' : filled == 1 ? kDigits[digit] : '*';
    }
    return text;
}

}  // namespace zenvor::scan
