#pragma once
// Raw video for browsers' fake cameras: a YUV4MPEG2 stream, a one-line header and
// then each frame as "FRAME" and its I420 planes (full size Y, quarter size U and V).
#include <cstdio>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

namespace zenvor::form {

// The stream's header line, newline included: "YUV4MPEG2 W1280 H720 F30:1 Ip A1:1 C420jpeg\n".
// The rate is written as a fraction of whole numbers (29.97 fps as 2997:100).
std::string Y4mHeader(cv::Size size, double fps);

// One frame's I420 planes from an 8-bit RGBA picture of even width and height.
cv::Mat RgbaToI420(const cv::Mat& rgba);

class Y4mWriter {
public:
    // Opens `path` for writing; ok() tells whether it worked. Width and height must be even.
    Y4mWriter(const std::string& path, cv::Size size, double fps);
    bool ok() const { return file_ != nullptr && !failed_; }
    // Appends one 8-bit RGBA frame of the stream's size; false when it is another
    // size or the disk refused it.
    bool write(const cv::Mat& rgba);
    // Flushes and closes; false when anything written was lost.
    bool close();

private:
    struct Closer {
        void operator()(std::FILE* f) const {
            if (f != nullptr) std::fclose(f);
        }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    cv::Size size_;
    bool failed_ = false;
};

}  // namespace zenvor::form
