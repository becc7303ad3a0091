/*
 * Undoes each EXIF orientation with a single OpenCV flip, turn or transpose, or with two steps for
 * 7.
 */
#include "orientation.h"

namespace zenvor::cli {

cv::Mat TurnUpright(cv::Mat stored, int orientation) {
    cv::Mat out;
    switch (orientation) {
        case 2: cv::flip(stored, out, 1); return out;
        case 3: cv::rotate(stored, out, cv::ROTATE_180); return out;
        case 4: cv::flip(stored, out, 0); return out;
        case 5: cv::transpose(stored, out); return out;
        case 6: cv::rotate(stored, out, cv::ROTATE_90_CLOCKWISE); return out;
        // Transpose plus half turn mirrors across the other diagonal.
        case 7: cv::transpose(stored, out); cv::rotate(out, out, cv::ROTATE_180); return out;
        case 8: cv::rotate(stored, out, cv::ROTATE_90_COUNTERCLOCKWISE); return out;
        // Returns the same pixels, not a copy: cv::Mat shares its data.
        default: return stored;
    }
}

}  // namespace zenvor::cli
