#pragma once
// Where the printed form puts things. The reader knows the sheet only through the
// warp that sends the four corner-mark centres to the corners of the 640 x 497.657
// sheet picture, so the marked area on paper is the rectangle spanned by those
// centres and everything inside it is placed in sheet pixels (layout.h). This
// file adds what the reader leaves open: the paper, the mark construction, the
// orientation mark, the printed sizes of cells and bubbles, and the colours.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

#include "scan/reader/layout.h"

namespace zenvor::form {

enum class Paper { A4, A5 };

std::optional<Paper> PaperFromName(std::string_view name);  // "A4" or "A5"
std::string_view PaperName(Paper paper);

// The five registration marks, in sheet pixels. Each is a dark square frame, a
// light ring and a dark centre square: three printed edges, hence six nested
// contours in an edge map and five first-child levels below the outermost.
struct MarkShape {
    double side = 40;   // outer side; 40 px is 10.3 mm on A4, 7.3 mm on A5
    double frame = 6;   // dark frame width
    double ring = 6;    // light ring width; the centre square is what remains (16 px)
    double corner = 12; // outer corner radius (inner squares 0.6 of it): a blurred sharp
                        // corner breaks the edge line, a rounded one stays closed
    double centreSide() const { return side - 2 * (frame + ring); }
};

// A filled code cell: a solid dark rectangle around the cell's sample point. It
// reaches above the top mark line (y < 0, cut off by the warp) and well below it:
// after the 5 x 5 erosion the part inside the sheet picture stays 20 x 15 px.
struct CodeCellShape {
    double width = 24;
    double top = -8;     // relative to the top corner marks' line (y = 0)
    double bottom = 18;  // the reader samples y 1..5
};

// Printed bubbles. Outlines and letters are drawn thin in the drop-out colour: too
// faint for the edge detector and far thinner than the 5 x 5 erosion, so an empty
// bubble never paints and a filled one never nests like a mark.
struct BubbleShape {
    std::array<double, 3> diameter{20, 19, 17};  // by layout: 20, 30, 40 questions
    double outline = 1.1;                        // stroke width, sheet px
    double letterSize = 0.5;                     // letter height as a part of the diameter
};

// Colours as (R, G, B) in 0..1.
struct FormColours {
    cv::Scalar ink{0.08, 0.08, 0.08};        // marks and code cells
    cv::Scalar dropOut{1.0, 0.74, 0.78};     // bubbles, letters, digits, labels inside the marked area
    cv::Scalar text{0.80, 0.35, 0.42};       // titles and the name field outside the marked area
    cv::Scalar paper{1, 1, 1};
    cv::Scalar pencil{0.16, 0.16, 0.18};     // a fully dark pencil fill
};

struct FormGeometry {
    Paper paper = Paper::A4;
    double paperWidthMm = 210;
    double paperHeightMm = 297;
    cv::Point2d markedOriginMm;  // paper position of the top-left corner mark's centre
    double markedWidthMm = 0;    // top-left to top-right mark centre; the height follows the sheet's 640 : 497.657
    MarkShape mark;
    // Orientation mark centre, sheet pixels: above the middle of the top mark line,
    // on the paper outside the warped area. Of the five centres it is the nearest to
    // their mean, and it pulls the mean up so far that the upper corners stay nearer
    // than the lower ones even when the sheet's top leans well away from the camera
    // (ranks hold with 124 px and 75 px to spare on the flat sheet).
    cv::Point2d orientationMark{320, -60};
    CodeCellShape codeCell;
    BubbleShape bubble;
    FormColours colours;

    double mmPerSheetPx() const { return markedWidthMm / scan::kSheetWidth; }
    double markedHeightMm() const { return mmPerSheetPx() * scan::kWarpHeight; }
    // Paper millimetres of a sheet-pixel position (x right, y down).
    cv::Point2d ToPaper(cv::Point2d sheet) const {
        return markedOriginMm + sheet * mmPerSheetPx();
    }
};

FormGeometry FormGeometryFor(Paper paper);

// The five mark centres in sheet pixels: top-left, top-right, bottom-right,
// bottom-left, orientation.
std::array<cv::Point2d, 5> MarkCentres(const FormGeometry& geometry);

// Bubble diameter of a layout, sheet pixels.
double BubbleDiameter(const FormGeometry& geometry, const scan::Layout& layout);

// How safely the reader ranks the five marks by distance to their mean (sheet px):
// the orientation mark must come first, the upper corners next, the lower last.
struct RankMargins {
    double orientation = 0;   // nearest upper corner minus the orientation mark
    double upperLower = 0;    // nearest lower corner minus the farthest upper corner
};
RankMargins OrientationRankMargins(const std::array<cv::Point2d, 5>& centres);

// Gap from a corner mark's outer edge to the nearest paper edge, in mark sides.
double PaperMarginInMarks(const FormGeometry& geometry);

// The marks a form may carry and still be read, sheet pixels. Corner marks must stay
// clear of the code cells and bubbles and keep a mark side of paper to the edge; the
// frame and the light ring must stay wide enough to be two edge lines each.
struct MarkLimits {
    double minSide = 24;
    double maxSide = 56;
    double minCentre = 2;
    double minFrame = 3;        // frame and ring width each
    double minPaperMargin = 1;  // mark sides of paper between a corner mark and the edge
    double minRankMargin = 20;  // px to spare in both distance ranks of the five marks
    double clearance = 2;       // px between the orientation mark and any printed cell
};

// Marks of outer side `side` with a centre square of `centreSide`: frame and ring of
// equal width, corners rounded in the same proportion as the house mark.
void SetMarkSize(FormGeometry& geometry, double side, double centreSide);

// Why the form's marks break the limits, naming the value and the limit; empty when
// they keep them.
std::string MarkRefusal(const FormGeometry& geometry, const MarkLimits& limits = {});

}  // namespace zenvor::form
