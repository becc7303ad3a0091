/*
 * Puts a QImage header over a matrix's pixels, choosing the format by channel count and giving a
 * null image for what it cannot show.
 */
#include "platform/desktop/mat_image.h"

namespace zenvor::desktop {

QImage ImageOver(const cv::Mat& picture) {
    if (picture.empty() || picture.depth() != CV_8U) return {};
    QImage::Format format;
    switch (picture.channels()) {
        case 4: format = QImage::Format_RGBA8888; break;
        case 3: format = QImage::Format_RGB888; break;
        case 1: format = QImage::Format_Grayscale8; break;
        default: return {};
    }
    // The const constructor neither copies nor writes the pixels.
    const uchar* pixels = picture.data;
    // step[0] is the row length in bytes, padding included, so a matrix cut out of a wider one
    // still has its rows found.
    return QImage(pixels, picture.cols, picture.rows, static_cast<qsizetype>(picture.step[0]),
                  format);
}

}  // namespace zenvor::desktop
