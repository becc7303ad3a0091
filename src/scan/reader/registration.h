#pragma once
// Local registration of the bubble grid. The four corner marks fix the sheet's corners;
// paper that is bowed, curled or folded moves what lies between them, the middle
// columns up to a bubble off the grid the corners predict. After the warp the printed
// rings and the pencil (both dark in the green channel, where the pink print shows) are
// matched against the layout's grid block by block and then in bands of a few rows, and
// the shifts found make a smooth field over the sheet, zero at the corner marks. The sheet
// is then warped again from the frame through that field, so that every reader, the guard
// and the review sample the bubbles where the layout puts them, and the code cells too
// (taken from the frame, past the corrected picture's top edge where a bend lifts them).
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/evidence_map.h"
#include "scan/reader/layout.h"
#include "scan/reader/marks.h"

namespace zenvor::scan {

struct GridShift {
    cv::Point2d at;     // sheet pixels: the middle of the bubbles matched
    cv::Point2d shift;  // where they lie in the corrected picture, less where the layout puts them
};

struct GridRegistration {
    std::vector<GridShift> shifts;  // one per band of rows matched
    double largest = 0;             // the largest shift of the field at a bubble, sheet pixels
    bool moved = false;             // the field moves some bubble far enough to warp again
    cv::Mat field;                  // CV_32FC2, kSheetWidth x kSheetHeight: the shift at each
                                    // sheet pixel (empty unless moved)
    double fit = 0;                 // how well the grid, moved by the field, lies on print and
                                    // pencil: the mean evidence per bubble
};

// Matches the layout's grid on `corrected` (the 640 x 497 RGBA warp by the corners);
// `buffers`, when given, are worked in and kept for the next sheet.
GridRegistration RegisterGrid(const Layout& layout, const cv::Mat& corrected, EvidenceBuffers* buffers = nullptr);

// The registration of the layout `read` names, or of another layout whose grid, each
// registered, lies clearly better on `corrected` when it needs moving: a bend that lifts
// the code cells off the picture's top edge leaves the code misread, and the grid of the
// print still shows which layout the sheet is.
struct BestGrid {
    const Layout* layout = nullptr;
    GridRegistration registration;
};
struct RegistrationBuffers {
    EvidenceBuffers read;   // the map of the code's layout, on which every fit is taken
    EvidenceBuffers other;  // another layout's own map, while it is registered
};
BestGrid RegisterBestGrid(const cv::Mat& corrected, const Layout& read, RegistrationBuffers* buffers = nullptr);

// The sheet warped from `frame` by `corners` and then through the field: sheet pixel p
// shows the corrected picture's p + field(p).
cv::Mat WarpThroughField(const cv::Mat& frame, const Corners& corners, const cv::Mat& field);

}  // namespace zenvor::scan
