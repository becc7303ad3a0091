#pragma once
// A tuning set: the image-processing values for one form size. The scanning
// screen's layout stores four of them ("A5", "A4", "S20", "S15"); the scanning
// flow itself reads none of their values.
#include <string>

#include <nlohmann/json.hpp>

#include "scan/reader/marks.h"

namespace zenvor::scan {

struct ImageProcessingOptions {
    int rowCount = 66;                                // bubble grid rows
    int columnCount = 44;                             // bubble grid columns
    ScanDirection scanDirection = ScanDirection::Portrait;
    int circleThickness = 3;                          // feedback circle line thickness
    double can1 = 100;                                // lower edge-detector threshold
    double can2 = 100;                                // upper edge-detector threshold
    int blurRate = 11;                                // blur kernel size
    int blurSigmaX = 5;                               // blur sigma along x
    int blockSize = 51;                               // adaptive threshold block size
    double meanOffSet = 13;                           // adaptive threshold offset
    double minArea = 5;                               // smallest blob kept
    int apertureSize = 3;                             // edge-detector aperture
    int approxBrightness = 90;                        // expected paper brightness
    double minSizeScaleX = 0.5;                       // smallest bubble width, relative
    double maxSizeScaleX = static_cast<double>(1.6f); // largest bubble width, relative

    bool operator==(const ImageProcessingOptions&) const = default;
};

// A tuning set from a layout object; members it lacks keep their defaults.
// Throws nlohmann::json::exception on a value of the wrong type.
ImageProcessingOptions ImageProcessingOptionsFromJson(const nlohmann::json& values);

}  // namespace zenvor::scan
