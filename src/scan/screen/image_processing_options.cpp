/*
 * Turns a layout's JSON object into a tuning set by starting from the struct's defaults and
 * overwriting the fields whose keys are present. The scan direction is stored as a name, and an
 * unknown one throws std::invalid_argument, not a JSON exception.
 */
#include "scan/screen/image_processing_options.h"

#include <stdexcept>

namespace zenvor::scan {
namespace {

ScanDirection DirectionFromName(const std::string& name) {
    if (name == "Portrait") return ScanDirection::Portrait;
    if (name == "LandscapeLeft") return ScanDirection::LandscapeLeft;
    if (name == "FreePortrait") return ScanDirection::FreePortrait;
    if (name == "FreeLandscape") return ScanDirection::FreeLandscape;
    throw std::invalid_argument("unknown scan direction \"" + name + "\"");
}

template <class T>
void Read(const nlohmann::json& j, const char* key, T& field) {
    // A key holding null throws, whereas a missing key is skipped. A fraction read into an int
    // field loses its decimals: 11.7 gives 11.
    if (auto it = j.find(key); it != j.end()) field = it->get<T>();
}

}  // namespace

ImageProcessingOptions ImageProcessingOptionsFromJson(const nlohmann::json& j) {
    ImageProcessingOptions o;
    Read(j, "rowCount", o.rowCount);
    Read(j, "columnCount", o.columnCount);
    if (auto it = j.find("scanDirection"); it != j.end())
        o.scanDirection = DirectionFromName(it->get<std::string>());
    Read(j, "circleThickness", o.circleThickness);
    Read(j, "can1", o.can1);
    Read(j, "can2", o.can2);
    Read(j, "blurRate", o.blurRate);
    Read(j, "blurSigmaX", o.blurSigmaX);
    Read(j, "blockSize", o.blockSize);
    Read(j, "meanOffSet", o.meanOffSet);
    Read(j, "minArea", o.minArea);
    Read(j, "apertureSize", o.apertureSize);
    Read(j, "approxBrightness", o.approxBrightness);
    Read(j, "minSizeScaleX", o.minSizeScaleX);
    Read(j, "maxSizeScaleX", o.maxSizeScaleX);
    return o;
}

}  // namespace zenvor::scan
