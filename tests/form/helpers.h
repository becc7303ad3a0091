#pragma once
// Shared by the form tests: pages as a camera would see them, and the sample-photo
// runner that sorts sheets into read right, not read and misread.
#include <cstdint>
#include <filesystem>
#include <string>

#include <opencv2/core.hpp>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "scan/reader/read_sheet.h"

namespace zenvor::form::testing {

// A rendered page is pure white, and the reader takes saturated G and B for a
// painted mark; a camera never sees paper that bright. Scales white to `level`.
cv::Mat Photographed(const cv::Mat& page, double level = 215);

// The reader's options that read every question of the layout.
scan::ReadOptions ReadAll(const scan::Layout& layout);

// Whether a reading is the truth: code, every answer and the number text.
bool ReadsAs(const scan::SheetReading& reading, const FrameTruth& truth);

struct SampleCounts {
    int right = 0;
    int notRead = 0;
    int misread = 0;
    std::string firstMisread;  // file and what was read, for the failure message
};

// Writes `sheets` folders of `frames` hand-held frames each (random students, fixed
// seeds) under `dir`, as PNG with a JSON sidecar per frame.
void WriteSampleFolder(const std::filesystem::path& dir, const scan::Layout& layout, Paper paper,
                       const std::string& level, cv::Size frameSize, int sheets, int frames,
                       std::uint64_t seed);

// Reads every sheet folder under `dir` as the scanner would: frames in order, the
// first frame that passes decides the sheet.
SampleCounts RunSampleFolder(const std::filesystem::path& dir);

// A fresh, empty folder under the system's temporary folder.
std::filesystem::path TempFolder(const std::string& name);

}  // namespace zenvor::form::testing
