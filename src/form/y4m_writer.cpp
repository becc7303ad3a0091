/*
 * Writes raw Y4M video: a text header, then for each picture a FRAME line and its I420 planes. The
 * constructor writes the header, write appends pictures, and close reports whether a write, the
 * flush or the closing failed.
 */
#include "form/y4m_writer.h"

#include <cmath>
#include <numeric>

#include <opencv2/imgproc.hpp>

namespace zenvor::form {

std::string Y4mHeader(cv::Size size, double fps) {
    // Whole frames a second as n:1, else hundredths reduced (29.97 -> 2997:100).
    long num = std::lround(fps * 100);
    long den = 100;
    const long g = std::gcd(num, den);
    if (g > 0) {
        num /= g;
        den /= g;
    }
    return "YUV4MPEG2 W" + std::to_string(size.width) + " H" + std::to_string(size.height) + " F" +
           std::to_string(num) + ":" + std::to_string(den) + " Ip A1:1 C420jpeg\n";
}

cv::Mat RgbaToI420(const cv::Mat& rgba) {
    cv::Mat i420;
    cv::cvtColor(rgba, i420, cv::COLOR_RGBA2YUV_I420);
    return i420;
}

Y4mWriter::Y4mWriter(const std::string& path, cv::Size size, double fps)
    : file_(std::fopen(path.c_str(), "wb")), size_(size) {
    if (!file_) return;
    // I420 halves the colour planes both ways, so width and height must be even. The negated test
    // also rejects a NaN rate.
    if (size.width <= 0 || size.height <= 0 || size.width % 2 != 0 || size.height % 2 != 0 || !(fps > 0)) {
        failed_ = true;
        return;
    }
    const std::string header = Y4mHeader(size, fps);
    failed_ = std::fwrite(header.data(), 1, header.size(), file_.get()) != header.size();
}

bool Y4mWriter::write(const cv::Mat& rgba) {
    // Frames carry no length, so one of another size would throw off the reading of those after
    // it.
    if (!ok() || rgba.type() != CV_8UC4 || rgba.size() != size_) return false;
    const cv::Mat planes = RgbaToI420(rgba);
    static constexpr char kFrame[] = "FRAME\n";
    const std::size_t bytes = planes.total() * planes.elemSize();
    failed_ = std::fwrite(kFrame, 1, sizeof kFrame - 1, file_.get()) != sizeof kFrame - 1 ||
              std::fwrite(planes.data, 1, bytes, file_.get()) != bytes;
    return !failed_;
}

bool Y4mWriter::close() {
    if (!file_) return false;
    const bool flushed = std::fflush(file_.get()) == 0;
    // release gives up ownership so that the stream is closed just once; a second call to close
    // finds no file and returns false.
    const bool closed = std::fclose(file_.release()) == 0;
    return !failed_ && flushed && closed;
}

}  // namespace zenvor::form
