#pragma once
// What a paint of the scene depends on, kept from one frame to the next, so that
// the view repaints only when something it would draw has changed: a widget's
// place or look, a computed picture's pixels (a camera frame), the control held
// down or edited, another scene. Keep it in step with the painters.
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/desktop/widget_painter.h"
#include "platform/engine/widget.h"

namespace zenvor::desktop {

class DrawnState {
public:
    // True the first time and whenever the scene under `root` would paint otherwise
    // than at the last call that returned true. `scene` tells scenes apart.
    bool changed(const Widget& root, const PaintState& state, std::uint64_t scene);

private:
    std::string properties_;          // every drawn property, in tree order
    std::vector<cv::Mat> pictures_;   // the computed pictures' pixels, in tree order
    bool first_ = true;
};

}  // namespace zenvor::desktop
