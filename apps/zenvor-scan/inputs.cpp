/*
 * Turns the names from the command line into one flat list of inputs, in the order given.
 * ExpandInputs tries each name as the dash, then as a camera, then against the file system, and
 * the first match wins, so a folder called camera:0 is taken for the camera. Files get their kind
 * from the extension alone; PDFs and TIFFs then go through addPages, which asks for their page
 * count. A failed count becomes an Unreadable entry in the same list.
 */
#include "inputs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include "pages.h"

namespace fs = std::filesystem;

namespace zenvor::cli {
namespace {

// The result keeps its dot: Scan.PDF gives ".pdf". A name without an extension, or one that is
// just ".png", gives an empty string and so matches no kind.
std::string lowerExtension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of non-ASCII names can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The entries of `exts` must be lower case and start with the dot, or they never match.
bool hasExtension(const std::string& path, const std::vector<std::string>& exts) {
    return std::find(exts.begin(), exts.end(), lowerExtension(path)) != exts.end();
}

// Accepts "camera:2" as device 2. `device` may be written even when the answer is false, as with
// "camera:2x", so use it only after true.
bool parseCamera(const std::string& name, int& device) {
    constexpr std::string_view prefix = "camera:";
    if (name.rfind(prefix, 0) != 0) return false;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(first, last, device);
    // The number must fill the rest of the name: "camera:" and "camera:2x" fail here, as do a
    // negative number and one too large for int.
    return ec == std::errc() && ptr == last && first != last && device >= 0;
}

// One input per page; the file itself as unreadable when its pages cannot be counted.
void addPages(std::vector<Input>& out, const std::string& path, Input::Kind kind) {
    const PageCount count = kind == Input::Kind::PdfPage ? CountPdfPages(path) : CountTiffPages(path);
    if (!count.error.empty()) return out.push_back(Input::Unreadable(path, count.error));
    // Without this entry a document of no pages would vanish from the results.
    if (count.pages == 0) return out.push_back(Input::Unreadable(path, "no pages"));
    for (int p = 1; p <= count.pages; ++p) out.push_back(Input::File(kind, path, p));
}

// A file named on the command line or found in a folder; false when it is no input.
bool addFile(std::vector<Input>& out, const std::string& path) {
    if (IsPdfFile(path)) addPages(out, path, Input::Kind::PdfPage);
    else if (IsTiffFile(path)) addPages(out, path, Input::Kind::TiffPage);
    else if (IsVideoFile(path)) out.push_back(Input::File(Input::Kind::Video, path));
    else if (IsImageFile(path)) out.push_back(Input::File(Input::Kind::Image, path));
    else return false;
    // True also when the pages could not be counted: the file was recognised, and its Unreadable
    // entry carries the reason.
    return true;
}

}  // namespace

Input Input::File(Kind kind, std::string path, int page) {
    Input input;
    input.kind = kind;
    input.path = std::move(path);
    input.page = page;
    return input;
}

Input Input::CameraDevice(std::string name, int device) {
    Input input = File(Kind::Camera, std::move(name));
    input.device = device;
    return input;
}

Input Input::Unreadable(std::string path, std::string why) {
    Input input = File(Kind::Unreadable, std::move(path));
    input.error = std::move(why);
    return input;
}

// An unreadable PDF or TIFF has kind Unreadable, so it is named by its plain path with no page.
std::string Input::name() const {
    if (kind == Kind::PdfPage || kind == Kind::TiffPage) return path + "#page=" + std::to_string(page);
    return path;
}

bool IsImageFile(const std::string& path) {
    return hasExtension(path, {".png", ".jpg", ".jpeg", ".bmp", ".webp", ".pgm", ".ppm"});
}
bool IsTiffFile(const std::string& path) { return hasExtension(path, {".tif", ".tiff"}); }
bool IsPdfFile(const std::string& path) { return hasExtension(path, {".pdf"}); }
bool IsVideoFile(const std::string& path) {
    return hasExtension(path, {".avi", ".mp4", ".mkv", ".mov", ".webm", ".m4v", ".mjpeg", ".mpg", ".mpeg", ".y4m"});
}

ExpandedInputs ExpandInputs(const std::vector<std::string>& names) {
    ExpandedInputs out;
    for (const std::string& name : names) {
        int device = -1;
        // With an error_code the status tests below answer false on failure instead of throwing,
        // and the name falls through to a later branch.
        std::error_code ec;
        if (name == "-") {
            out.inputs.push_back(Input::File(Input::Kind::StandardInput, name));
        } else if (parseCamera(name, device)) {
            out.inputs.push_back(Input::CameraDevice(name, device));
        } else if (fs::is_directory(name, ec)) {
            std::vector<std::string> files;
            for (const auto& entry : fs::directory_iterator(name, ec))
                if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
            // Directory order is unspecified, so sorting keeps runs repeatable. It compares
            // characters, not numbers: page10.jpg comes before page2.jpg.
            std::sort(files.begin(), files.end());
            for (const std::string& f : files)
                if (!addFile(out.inputs, f)) out.skipped.push_back(f);
        } else if (fs::is_regular_file(name, ec)) {
            // Named by hand: read whatever it is; a file that is no picture says so.
            if (!addFile(out.inputs, name))
                out.inputs.push_back(Input::File(Input::Kind::Image, name));
        } else if (fs::exists(name, ec)) {
            out.inputs.push_back(Input::Unreadable(name, "not a file, folder or camera"));
        } else if (fs::is_symlink(fs::symlink_status(name, ec))) {
            // fs::exists follows links and is false for a broken one; symlink_status looks at the
            // link itself, which tells this case from a missing name.
            out.inputs.push_back(Input::Unreadable(name, "a link that leads nowhere: its target is gone or the links loop"));
        } else {
            out.inputs.push_back(Input::Unreadable(name, "no such file, folder or camera"));
        }
    }
    return out;
}

}  // namespace zenvor::cli
