/*
 * Places the form's marked area on A4 or A5 paper and checks whether its registration marks keep
 * the limits. FormGeometryFor supplies the measurements, SetMarkSize may then change the marks,
 * and MarkRefusal judges the result without altering it. Marks and bubbles are in sheet pixels
 * while paper sizes are in millimetres, so the margin checks convert through mmPerSheetPx, which
 * depends on the paper's marked width.
 */
#include "form/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace zenvor::form {

std::optional<Paper> PaperFromName(std::string_view name) {
    if (name == "A4" || name == "a4") return Paper::A4;
    if (name == "A5" || name == "a5") return Paper::A5;
    return std::nullopt;
}

std::string_view PaperName(Paper paper) { return paper == Paper::A4 ? "A4" : "A5"; }

FormGeometry FormGeometryFor(Paper paper) {
    FormGeometry g;
    g.paper = paper;
    if (paper == Paper::A4) {
        // 164 mm across: marks 9.2 mm, 18.4 mm (2 mark sides) of white to the paper edge.
        g.paperWidthMm = 210;
        g.paperHeightMm = 297;
        g.markedWidthMm = 164;
        // Centred across the paper: 23 + 164 leaves 23 mm on the right. The A5 origin does the
        // same with 16 mm.
        g.markedOriginMm = {23, 100};
    } else {
        // 116 mm across: marks 6.5 mm, 12.7 mm (1.9 mark sides) of white to the paper edge.
        g.paperWidthMm = 148;
        g.paperHeightMm = 210;
        g.markedWidthMm = 116;
        g.markedOriginMm = {16, 72};
    }
    return g;
}

std::array<cv::Point2d, 5> MarkCentres(const FormGeometry& geometry) {
    // OrientationRankMargins addresses the centres by index, so this order must hold: the upper
    // corners at 0 and 1, the lower at 2 and 3, the orientation mark at 4.
    const double w = scan::kSheetWidth, h = scan::kWarpHeight;
    return {cv::Point2d{0, 0}, cv::Point2d{w, 0}, cv::Point2d{w, h}, cv::Point2d{0, h},
            geometry.orientationMark};
}

double BubbleDiameter(const FormGeometry& geometry, const scan::Layout& layout) {
    // Any capacity other than 20 or 30 takes the third diameter.
    const int index = layout.capacity == 20 ? 0 : layout.capacity == 30 ? 1 : 2;
    return geometry.bubble.diameter[index];
}

RankMargins OrientationRankMargins(const std::array<cv::Point2d, 5>& c) {
    cv::Point2d mean(0, 0);
    for (const cv::Point2d& p : c) mean += p;
    mean /= 5.0;
    auto d = [&](int i) { return std::hypot(c[i].x - mean.x, c[i].y - mean.y); };
    RankMargins m;
    // A negative margin means the ranks have swapped. With the default mark at (320, -60) the mean
    // is about (320, 187); the orientation mark is 247 px from it, the upper corners 371 and the
    // lower 446, leaving 124 and 75.
    m.orientation = std::min(d(0), d(1)) - d(4);
    m.upperLower = std::min(d(2), d(3)) - std::max(d(0), d(1));
    return m;
}

double PaperMarginInMarks(const FormGeometry& g) {
    const double side = g.mark.side * g.mmPerSheetPx();
    const double left = g.markedOriginMm.x;
    const double right = g.paperWidthMm - (g.markedOriginMm.x + g.markedWidthMm);
    const double top = g.markedOriginMm.y;
    const double bottom = g.paperHeightMm - (g.markedOriginMm.y + g.markedHeightMm());
    const double nearest = std::min({left, right, top, bottom});
    // The origin is a mark's centre, so half a side comes off the gap. A4 with 40 px marks: the
    // side is 10.25 mm and the nearest edge 23 mm away, so (23 - 5.125) / 10.25 is about 1.74.
    return (nearest - side / 2) / side;
}

void SetMarkSize(FormGeometry& geometry, double side, double centreSide) {
    const MarkShape house;
    geometry.mark.side = side;
    // A line across the mark crosses frame and ring twice each, hence the 4: side 40 with centre
    // 16 gives 6. Nothing is checked here; a centre larger than the side gives a negative width,
    // which MarkRefusal turns down.
    geometry.mark.frame = geometry.mark.ring = (side - centreSide) / 4;
    geometry.mark.corner = house.corner / house.side * side;
}

namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Highest (most negative y) and lowest orientation-mark centre that stay on the paper
// and clear of the code cells and the first bubble row.
std::pair<double, double> OrientationRange(const FormGeometry& g, const MarkLimits& limits) {
    // Sheet y grows downwards from the top mark line, so the paper's top edge is negative: on A4,
    // -100 / 0.25625 is about -390. A 40 px mark with a margin of one side may then go no higher
    // than about -330. The lower bound uses the largest bubble radius of the three layouts,
    // whichever layout is printed.
    const double half = g.mark.side / 2;
    const double paperTop = -g.markedOriginMm.y / g.mmPerSheetPx();
    const double firstRow = scan::kLayouts[0].firstRow;
    double bubbleRadius = 0;
    for (double d : g.bubble.diameter) bubbleRadius = std::max(bubbleRadius, d / 2);
    return {paperTop + half + g.mark.side * limits.minPaperMargin,
            firstRow - bubbleRadius - limits.clearance - half};
}

}  // namespace

std::string MarkRefusal(const FormGeometry& g, const MarkLimits& limits) {
    const MarkShape& m = g.mark;
    // The checks return at the first broken limit, so a caller learns of one problem at a time.
    if (m.side < limits.minSide || m.side > limits.maxSide)
        return "mark size " + Number(m.side) + ": from " + Number(limits.minSide) + " to " +
               Number(limits.maxSide) + " sheet px";
    if (m.centreSide() < limits.minCentre)
        return "centre square " + Number(m.centreSide()) + ": at least " + Number(limits.minCentre) +
               " sheet px";
    // Only the frame is tested, as SetMarkSize gives the ring the same width. Side 40 with centre
    // 30 leaves 2.5 and is refused; the largest centre is 40 - 4 * 3 = 28.
    if (m.frame < limits.minFrame)
        return "centre square " + Number(m.centreSide()) + " leaves a frame and ring of " +
               Number(m.frame) + " px; at most " + Number(m.side - 4 * limits.minFrame) +
               " for a mark of " + Number(m.side);
    if (PaperMarginInMarks(g) < limits.minPaperMargin)
        return "mark size " + Number(m.side) + " leaves " + Number(PaperMarginInMarks(g)) +
               " mark sides of paper to the edge; at least " + Number(limits.minPaperMargin);
    const auto [high, low] = OrientationRange(g, limits);
    const double y = g.orientationMark.y;
    // The bounds are rounded inwards so that the quoted numbers are themselves allowed: -330.2 is
    // shown as -330.
    if (y < high || y > low)
        return "orientation mark at y " + Number(y) + ": from " + Number(std::ceil(high)) + " to " +
               Number(std::floor(low)) + " for marks of " + Number(m.side);
    const RankMargins ranks = OrientationRankMargins(MarkCentres(g));
    if (ranks.orientation < limits.minRankMargin || ranks.upperLower < limits.minRankMargin)
        return "orientation mark at y " + Number(y) + " leaves " +
               Number(std::round(std::min(ranks.orientation, ranks.upperLower))) +
               " px in the distance ranks; at least " + Number(limits.minRankMargin);
    return {};
}

}  // namespace zenvor::form
