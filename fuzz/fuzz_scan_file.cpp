// One input file of any bytes, decoded and read as zenvor-scan reads it. Seed it with
// fuzz/seeds/scan (small real photos, scans, PDF and TIFF pages).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <opencv2/core/utils/logger.hpp>
#include <unistd.h>

#include "fuzz/scan_file_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
        auto f = std::filesystem::temp_directory_path() / ("zenvor-fuzz-scan-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    const std::string fault =
        zenvor::fuzz::ScanOneFile(std::string_view(reinterpret_cast<const char*>(data), size), folder).fault;
    if (!fault.empty()) {
        std::fprintf(stderr, "fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
