#include "inputs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace fs = std::filesystem;

namespace zenvor::cli {
namespace {

std::string lowerExtension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool parseCamera(const std::string& name, int& device) {
    constexpr std::string_view prefix = "camera:";
    if (name.rfind(prefix, 0) != 0) return false;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(first, last, device);
    return ec == std::errc() && ptr == last && first != last && device >= 0;
}

}  // namespace

bool IsImageFile(const std::string& path) {
    static const std::vector<std::string> exts{".png", ".jpg", ".jpeg", ".bmp", ".tif",
                                               ".tiff", ".webp", ".pgm", ".ppm"};
    return std::find(exts.begin(), exts.end(), lowerExtension(path)) != exts.end();
}

bool IsVideoFile(const std::string& path) {
    static const std::vector<std::string> exts{".avi", ".mp4", ".mkv", ".mov", ".webm",
                                               ".m4v", ".mjpeg", ".mpg"};
    return std::find(exts.begin(), exts.end(), lowerExtension(path)) != exts.end();
}

ExpandedInputs ExpandInputs(const std::vector<std::string>& names) {
    ExpandedInputs out;
    for (const std::string& name : names) {
        int device = -1;
        std::error_code ec;
        if (parseCamera(name, device)) {
            out.inputs.push_back({Input::Kind::Camera, name, device});
        } else if (fs::is_directory(name, ec)) {
            std::vector<std::string> files;
            for (const auto& entry : fs::directory_iterator(name, ec))
                if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            for (const std::string& f : files) {
                if (IsImageFile(f)) out.inputs.push_back({Input::Kind::Image, f});
                else if (IsVideoFile(f)) out.inputs.push_back({Input::Kind::Video, f});
            }
        } else if (fs::is_regular_file(name, ec)) {
            out.inputs.push_back(
                {IsVideoFile(name) ? Input::Kind::Video : Input::Kind::Image, name});
        } else {
            out.errors.push_back(name + ": no such file, folder or camera");
        }
    }
    return out;
}

}  // namespace zenvor::cli
