#pragma once
// The sheet's light evened out before the rules binarise it. The rules take a blob for
// ink when it is a fixed 20 levels under the mean around it, which holds for paper lit
// at about 200; in dim light a light pencil's whole contrast is less than that, and on
// the steep skirt of a glare the mean runs away from the paper. Dividing by the paper's
// own level gives them paper at one level everywhere.
#include <opencv2/core.hpp>

namespace zenvor::scan {

// Every pixel of an RGBA sheet scaled by `paper` over the paper's level around it:
// the grey sheet with every dark feature up to a bubble box's size closed over, then
// smoothed. Kept under 255, so only the rules' paint is saturated.
void EvenLight(cv::Mat& rgba, double paper = 200);

}  // namespace zenvor::scan
