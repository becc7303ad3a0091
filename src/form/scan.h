#pragma once
// A flatbed scan or document-feeder page of a filled form: the page rendered at the
// scanner's resolution, laid slightly askew and off the glass's origin, with the
// scanner's slight softness and noise, its white clipped at 255, and then stored as
// JPEG or losslessly. Deterministic from a seed.
#include <cstdint>

#include <opencv2/core.hpp>

#include "form/filled_form.h"
#include "form/geometry.h"

namespace zenvor::form {

struct ScanSettings {
    double dpi = 200;          // scanner resolution
    double skewDeg = 1.0;      // ± rotation of the page on the glass
    double shiftMm = 3;        // ± shift of the page on the glass
    double blur = 0.6;         // optics: Gaussian sigma in scan pixels
    double noise = 2.5;        // sensor noise sigma, 8-bit levels
    double whiteGain = 1.06;   // the scanner's white point: paper clips at 255
    int jpegQuality = 85;      // 0: lossless
};

// The scanned page as 8-bit RGBA, the paper size at `settings.dpi`.
cv::Mat SimulateScan(const FormGeometry& geometry, const FilledForm& form,
                     const ScanSettings& settings, std::uint64_t seed);

}  // namespace zenvor::form
