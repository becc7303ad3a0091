/*
 * Turns a rendered form into a simulated scan. The page is rendered at the scanner's resolution,
 * turned and shifted, then brightened, blurred and given noise in floating point before it returns
 * to 8 bits and, if asked, passes through JPEG. The one seed starts two generators, the standard
 * one for placement and OpenCV's for noise.
 */
#include "form/scan.h"

#include <random>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "form/render.h"

namespace zenvor::form {
namespace {

constexpr double kMmPerInch = 25.4;

// The page turned by `deg` about its centre and shifted, on white glass.
cv::Mat LayAskew(const cv::Mat& page, double deg, cv::Point2d shiftPx) {
    const cv::Point2f centre(page.cols / 2.0f, page.rows / 2.0f);
    cv::Mat turn = cv::getRotationMatrix2D(centre, deg, 1.0);
    // The third column is applied after the rotation, so the shift runs along the picture's axes
    // and is not turned with the page.
    turn.at<double>(0, 2) += shiftPx.x;
    turn.at<double>(1, 2) += shiftPx.y;
    cv::Mat out;
    cv::warpAffine(page, out, turn, page.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar::all(255));
    return out;
}

cv::Mat JpegRoundTrip(const cv::Mat& rgba, int quality) {
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
    cv::Mat out;
    cv::cvtColor(cv::imdecode(bytes, cv::IMREAD_COLOR), out, cv::COLOR_BGR2RGBA);
    return out;
}

}  // namespace

cv::Mat SimulateScan(const FormGeometry& geometry, const FilledForm& form,
                     const ScanSettings& settings, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(-1, 1);
    const double pxPerMm = settings.dpi / kMmPerInch;
    const cv::Mat page = RenderPage(geometry, form, settings.dpi);
    const cv::Point2d shift(unit(random) * settings.shiftMm * pxPerMm,
                            unit(random) * settings.shiftMm * pxPerMm);
    cv::Mat scanned = LayAskew(page, unit(random) * settings.skewDeg, shift);
    cv::Mat light;
    // Floating point keeps values above 255: white at gain 1.06 becomes 270.3, so noise must pull
    // it down by more than 15 before it shows.
    scanned.convertTo(light, CV_32FC4, settings.whiteGain);
    if (settings.blur > 0) cv::GaussianBlur(light, light, cv::Size(), settings.blur);
    cv::Mat noise(light.size(), CV_32FC4);
    cv::RNG rng(seed);
    // The fourth sigma is 0, so alpha gets no noise.
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar(settings.noise, settings.noise,
                                                                   settings.noise, 0));
    light += noise;
    cv::Mat out;
    light.convertTo(out, CV_8UC4);  // saturating: the paper clips at 255 as a scanner's does
    return settings.jpegQuality > 0 ? JpegRoundTrip(out, settings.jpegQuality) : out;
}

}  // namespace zenvor::form
