/*
 * Supplies the form tests with camera-like pages and with sample photos to read back.
 * WriteSampleFolder stores frames as PNG files with their truth as JSON beside them, and
 * RunSampleFolder later walks the same tree, reads the pictures and compares them with that truth.
 * The two share nothing but the folder, so its naming and the matching stems are their contract.
 */
#include "helpers.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include <unistd.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace zenvor::form::testing {

namespace fs = std::filesystem;

// The page must have four channels. With the default level white goes from 255 to 215 and a value
// of 51 to 43.
cv::Mat Photographed(const cv::Mat& page, double level) {
    cv::Mat out;
    page.convertTo(out, CV_8U, level / 255);
    std::vector<cv::Mat> channels;
    cv::split(out, channels);
    // The scaling dimmed alpha as well, so it is set back to opaque.
    channels[3].setTo(255);
    cv::merge(channels, out);
    return out;
}

scan::ReadOptions ReadAll(const scan::Layout& layout) {
    scan::ReadOptions options;
    // One key letter per question, so a 40-question layout gets 40 of them.
    options.key = std::string(layout.capacity, 'A');
    return options;
}

bool ReadsAs(const scan::SheetReading& r, const FrameTruth& truth) {
    return r.read && r.code == truth.code && r.answers.answers == truth.answers &&
           r.numberText == truth.number;
}

void WriteSampleFolder(const fs::path& dir, const scan::Layout& layout, Paper paper,
                       const std::string& level, cv::Size frameSize, int sheets, int frames,
                       std::uint64_t seed) {
    const FormGeometry geometry = FormGeometryFor(paper);
    // The level must be one that PhotoSettingsForLevel knows, because its result is dereferenced
    // unchecked.
    PhotoSettings settings = *PhotoSettingsForLevel(level);
    settings.frameSize = frameSize;
    std::mt19937_64 students(seed);
    for (int s = 0; s < sheets; ++s) {
        FilledForm form = RandomForm(layout, students);
        form.darkness = std::uniform_real_distribution<double>(0.6, 1.0)(students);
        // Each sheet gets its own photo seed: seed 3 and sheet 2 give 3002. Seeds stay apart
        // between runs while a run has at most 1000 sheets.
        const auto shots = SimulateHandHeld(geometry, form, settings, frames, seed * 1000 + s);
        // Counting from 100 keeps three digits up to 900 sheets, so sorting by name follows the
        // order of writing.
        const fs::path sheet = dir / ("sheet_" + std::to_string(100 + s));
        fs::create_directories(sheet);
        for (size_t i = 0; i < shots.size(); ++i) {
            const std::string stem = (sheet / ("frame_" + std::to_string(i))).string();
            cv::Mat bgr;
            cv::cvtColor(shots[i].rgba, bgr, cv::COLOR_RGBA2BGR);
            // Compression 0 trades larger files for speed; PNG loses nothing either way.
            cv::imwrite(stem + ".png", bgr, {cv::IMWRITE_PNG_COMPRESSION, 0});
            std::ofstream(stem + ".json") << TruthJson(shots[i].truth);
        }
    }
}

namespace {

// A file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Directory iteration has no defined order, so sorting makes runs repeatable. Without `folders`,
// only the PNG files are kept and their JSON sidecars dropped.
std::vector<fs::path> Sorted(const fs::path& dir, bool folders) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (folders ? entry.is_directory() : entry.path().extension() == ".png")
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Each sheet folder adds to exactly one count, so the three sum to the number of folders.
SampleCounts RunSampleFolder(const fs::path& dir) {
    SampleCounts counts;
    for (const fs::path& sheet : Sorted(dir, true)) {
        bool decided = false;
        for (const fs::path& image : Sorted(sheet, false)) {
            // replace_extension changes its object, hence the temporary copy.
            const auto truth = TruthFromJson(Slurp(fs::path(image).replace_extension(".json")));
            if (!truth) continue;
            cv::Mat rgba;
            cv::cvtColor(cv::imread(image.string(), cv::IMREAD_COLOR), rgba, cv::COLOR_BGR2RGBA);
            const scan::Layout* layout = scan::LayoutForCode(truth->code);
            const scan::SheetReading r = scan::ReadSheet(rgba, ReadAll(*layout));
            if (!r.read) continue;
            decided = true;
            if (ReadsAs(r, *truth)) {
                ++counts.right;
            } else {
                ++counts.misread;
                if (counts.firstMisread.empty())
                    counts.firstMisread = image.string() + ": code " + r.code + " answers \"" +
                                          r.answers.answers + "\" number \"" + r.numberText +
                                          "\", truth " + truth->code + " \"" + truth->answers +
                                          "\" \"" + truth->number + "\"";
            }
            // The first frame that reads settles the sheet, right or wrong; later frames are not
            // opened.
            break;
        }
        if (!decided) ++counts.notRead;
    }
    return counts;
}

// The process id keeps parallel test processes apart. Within one process, using a name again wipes
// the earlier folder.
fs::path TempFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() /
                         ("zenvor-form-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace zenvor::form::testing
