/*
 * Copies a matrix into a screen texture, keeping or reversing its row order.
 */
#include "contour_reader/texture_copy.h"

namespace zenvor::contour {

void CopyToTexture(const cv::Mat& mat, cv::Mat& texture, bool flipVertically) {
    if (flipVertically)
        mat.copyTo(texture);
    else
        cv::flip(mat, texture, 0);
}

}  // namespace zenvor::contour
