/*
 * Names, prepares and writes the result pictures of a run. Names are worked out for the whole list
 * at once, since a free name depends on the inputs before it. Each picture is encoded in memory
 * first, so an encoding failure touches no file.
 */
#include "annotations.h"

#include <cctype>
#include <filesystem>
#include <set>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/stores/atomic_file.h"
#include "scan/reader/confidence.h"

namespace fs = std::filesystem;

namespace zenvor::cli {
namespace {

std::string stemOf(const Input& input) {
    if (input.kind == Input::Kind::Camera) return "camera" + std::to_string(input.device);
    if (input.kind == Input::Kind::StandardInput) return "stdin";
    std::string stem = fs::path(input.path).stem().string();
    if (stem.empty()) stem = "input";
    // Page 0 means the input is no page; page 3 of class.pdf gives "class-page-3".
    if (input.page > 0) stem += "-page-" + std::to_string(input.page);
    return stem;
}

}  // namespace

std::vector<std::string> AnnotationNames(const std::vector<Input>& inputs) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const Input& input : inputs) {
        const std::string stem = stemOf(input);
        std::string name = stem + ".png";
        // Compares finished names, not stems: after a.png and a.jpg have taken "a.png" and
        // "a-2.png", an input a-2.jpg becomes "a-2-2.png".
        for (int n = 2; taken.count(name) != 0; ++n) name = stem + "-" + std::to_string(n) + ".png";
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

std::optional<Refusal> PrepareAnnotationFolder(const std::string& folder) {
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
        return Refusal{folder + " is a file; --annotate needs a folder"};
    // A folder that already exists is no error, and the call resets ec, so nothing left by the
    // checks above counts.
    fs::create_directories(folder, ec);
    if (ec) return Refusal{"cannot make the folder " + folder + ": " + ec.message()};
    return std::nullopt;
}

IoResult WriteAnnotation(const std::string& folder, const std::string& name, const ScanOutcome& o) {
    if (!o.reading.read || o.reading.corrected.empty()) return {};
    cv::Mat picture = o.reading.corrected;
    if (o.reading.layout != nullptr && !o.reading.review.review.empty()) {
        // Copies of a cv::Mat share their pixels; without the clone the marks would be drawn into
        // the reading's own picture.
        picture = picture.clone();
        scan::DrawReviewMarks(picture, *o.reading.layout, o.reading.review);
    }
    cv::Mat bgr;
    // imencode takes its channels in BGR order; RGBA would come out with red and blue swapped.
    cv::cvtColor(picture, bgr, cv::COLOR_RGBA2BGR);
    const fs::path path = fs::path(folder) / name;
    std::vector<unsigned char> png;
    try {
        // Encoding can fail by returning false or by throwing, and both end in the same message.
        if (!cv::imencode(".png", bgr, png)) return IoResult::failure("cannot encode " + path.string());
    } catch (const cv::Exception&) {
        return IoResult::failure("cannot encode " + path.string());
    }
    // Written beside and renamed: a full disk or a stopped run leaves no cut picture.
    IoResult written =
        writeFileAtomically(path, {reinterpret_cast<const char*>(png.data()), png.size()}, kAnnotationMode);
    // The tool's messages begin in lower case.
    if (!written.error.empty()) written.error[0] = static_cast<char>(std::tolower(written.error[0]));
    return written;
}

}  // namespace zenvor::cli
