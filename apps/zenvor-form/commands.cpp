/*
 * Carries out the zenvor-form commands, from parsed options to files and an exit code. The Run
 * functions refuse with 2 what the parser could not check, then build forms and a geometry, have
 * the form library render them and write the results; a failed write ends them with 1. Random
 * choices start from the command's seed. PaperFromName and PhotoSettingsForLevel are dereferenced
 * without a test, which relies on the choices the option checks admit, so a name added there must
 * be known to the library too.
 */
#include "commands.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "form/render.h"
#include "form/simulated_class.h"
#include "form/video.h"
#include "text/shown.h"

namespace zenvor::formcli {
namespace {

namespace fs = std::filesystem;

const cv::Size kMinFrame(160, 120);
constexpr int kMaxFrameSide = 4096;  // a 4096 x 4096 RGBA frame is 64 MB per copy

const scan::Layout& LayoutOf(int questions) {
    for (const scan::Layout& l : scan::kLayouts)
        if (l.capacity == questions) return l;
    return scan::kLayouts[0];  // the option check admits 20, 30 and 40 only
}

using cli::Checked;
using cli::Refusal;

// A frame size, or the refusal naming the value and the limits.
Checked<cv::Size> ParseSize(const std::string& text) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // `rest` catches trailing text: "1280x720" fills three values, "1280x720p" fills four and
    // "1280x" only two, so exactly 3 means a complete size with nothing after it. The separator is
    // read as a character and must be a small x.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x')
        return Refusal{"--size " + text + ": give it as WIDTHxHEIGHT, e.g. 1280x720"};
    if (w < kMinFrame.width || h < kMinFrame.height || w > kMaxFrameSide || h > kMaxFrameSide)
        return Refusal{"--size " + text + ": from " + std::to_string(kMinFrame.width) + "x" +
                       std::to_string(kMinFrame.height) + " up to " + std::to_string(kMaxFrameSide) +
                       " on each side"};
    return cv::Size(w, h);
}

// The answers and number given, the rest random from the seed.
std::optional<form::FilledForm> FormOf(int layout, const std::string& answers, bool answersSet,
                                       const std::string& number, bool numberSet,
                                       std::uint64_t seed) {
    // A whole random form is drawn first and the given parts are laid over it, so giving --number
    // leaves the random answers of that seed as they were. Text that was not set goes to
    // FormFromText as empty, and that part of the result is not used.
    std::mt19937_64 random(seed);
    form::FilledForm filled = form::RandomForm(LayoutOf(layout), random);
    const auto given = form::FormFromText(LayoutOf(layout), answersSet ? answers : "",
                                          numberSet ? number : "");
    if (!given) return std::nullopt;
    if (answersSet) filled.answers = given->answers;
    if (numberSet) filled.digits = given->digits;
    return filled;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "zenvor-form: %s\n", message.c_str());
    return 1;
}

int Refuse(const Refusal& refusal) { return cli::Refuse("zenvor-form", refusal); }

// Why `path` could not be written, naming it; empty when it was, whole.
std::string WriteText(const fs::path& path, const std::string& text) {
    return form::WriteFileWhole(path.string(), text).error;
}

std::string WritePicture(const fs::path& path, const cv::Mat& bgr) {
    std::vector<unsigned char> bytes;
    // The encoder is picked by the extension, dot included, as in ".png". Encoding goes to memory
    // so that the bytes reach the disk through WriteText, like the text files; as there, an empty
    // result means success.
    if (!cv::imencode(path.extension().string(), bgr, bytes)) return path.string() + ": cannot encode";
    return WriteText(path, std::string(bytes.begin(), bytes.end()));
}

std::optional<Refusal> FillRefusal(int layout, const std::string& answers, const std::string& number) {
    // The test goes byte by byte, so a letter outside ASCII is refused at its first byte.
    // CharacterAt takes that byte index and gives the message the character's number and a form to
    // show. The first wrong character ends the check.
    for (size_t i = 0; i < answers.size(); ++i)
        if (std::string_view("ABCDE *").find(answers[i]) == std::string_view::npos) {
            const text::ShownCharacter c = text::CharacterAt(answers, i);
            return Refusal{"--answers: character " + std::to_string(c.number) + " is " + c.shown +
                           "; use A to E, ' ' (blank) or '*' (double mark)"};
        }
    for (size_t i = 0; i < number.size(); ++i)
        if (std::string_view("0123456789 *").find(number[i]) == std::string_view::npos) {
            const text::ShownCharacter c = text::CharacterAt(number, i);
            return Refusal{"--number: character " + std::to_string(c.number) + " is " + c.shown +
                           "; use a digit, ' ' or '*'"};
        }
    // Every character is one byte now, so the sizes count characters.
    if (static_cast<int>(answers.size()) > layout)
        return Refusal{"--answers has " + std::to_string(answers.size()) + " characters, the " +
                       std::to_string(layout) + "-question form holds " + std::to_string(layout)};
    if (number.size() > 5)
        return Refusal{"--number has " + std::to_string(number.size()) + " characters, at most 5"};
    return std::nullopt;
}

// The file format: --format, else from the --out name; the two must agree.
Checked<std::string> FormatOf(const std::string& format, const std::string& out) {
    std::string ext = fs::path(out).extension().string();
    // The cast to unsigned char is needed because std::tolower is undefined for most negative
    // values, which a plain char can hold. "Form.PDF" then counts as .pdf.
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // `fromName` is empty for any other extension. "sheet.dat" alone is refused, "sheet.dat" with
    // --format png gives png, "sheet.pdf" alone gives pdf, and "sheet.pdf" with --format png is
    // refused as a mismatch.
    const std::string fromName = ext == ".pdf" ? "pdf" : ext == ".png" ? "png" : "";
    if (format.empty() && fromName.empty())
        return Refusal{"--out " + out + ": name a .pdf or .png file, or give --format"};
    if (!format.empty() && !fromName.empty() && format != fromName)
        return Refusal{"--format " + format + " does not match --out " + out};
    return format.empty() ? fromName : format;
}

}  // namespace

std::optional<Refusal> ApplyMarkOptions(const MarkOptions& marks, form::FormGeometry& geometry) {
    // Both sizes go through SetMarkSize in one call, with the current value standing in for one
    // not given, and only the finished combination is judged, since the limits depend on each
    // other. `geometry` has already been changed when a refusal comes back, so the caller must
    // drop it then.
    form::SetMarkSize(geometry, marks.side.value_or(geometry.mark.side),
                      marks.centre.value_or(geometry.mark.centreSide()));
    if (marks.orientationY) geometry.orientationMark.y = *marks.orientationY;
    if (std::string why = form::MarkRefusal(geometry); !why.empty()) return Refusal{why};
    return std::nullopt;
}

int RunBlank(const BlankCommand& c) {
    const Checked<std::string> checkedFormat = FormatOf(c.format, c.out);
    if (!checkedFormat.ok()) return Refuse(checkedFormat.refusal());
    const std::string& format = checkedFormat.value();
    form::FormGeometry geometry = form::FormGeometryFor(*form::PaperFromName(c.paper));
    if (auto refusal = ApplyMarkOptions(c.marks, geometry)) return Refuse(*refusal);
    const form::FilledForm blank = form::BlankForm(LayoutOf(c.layout));
    const form::WriteOutcome written = format == "pdf"
                                           ? form::WriteFormPdf(c.out, geometry, blank)
                                           : form::WriteFormPng(c.out, geometry, blank, c.dpi);
    if (!written.ok) return Fail(written.error);
    std::printf("%s: %d-question form on %s (%s)\n", c.out.c_str(), c.layout, c.paper.c_str(),
                format.c_str());
    return 0;
}

int RunStack(const StackCommand& c) {
    // One generator runs on through all the pages, so anything more drawn from it in the loop
    // would change the later pages for the same seed.
    std::mt19937_64 random(c.seed);
    std::vector<form::FilledForm> forms;
    nlohmann::ordered_json truth = nlohmann::ordered_json::array();
    for (int i = 0; i < c.pages; ++i) {
        // With "mixed", pages 1, 4 and 7 take the first layout, pages 2, 5 and 8 the second, and
        // so on. The conditional also keeps std::stoi away from "mixed", on which it would throw.
        const scan::Layout& layout = c.layouts == "mixed" ? scan::kLayouts[i % 3]
                                                          : LayoutOf(std::stoi(c.layouts));
        forms.push_back(form::RandomForm(layout, random));
        truth.push_back({{"page", i + 1},
                         {"code", std::string(layout.code)},
                         {"answers", form::AnswerText(forms.back())},
                         {"number", form::NumberText(forms.back())}});
    }
    const form::FormGeometry geometry = form::FormGeometryFor(*form::PaperFromName(c.paper));
    const form::WriteOutcome written = form::WriteFormsPdf(c.out, geometry, forms);
    if (!written.ok) return Fail(written.error);
    // "stack.pdf" gives "stack.json" in the same folder. It is written only after the PDF
    // succeeded, so a failed PDF gets no new truth beside it.
    const fs::path sidecar = fs::path(c.out).replace_extension(".json");
    if (auto why = WriteText(sidecar, truth.dump(2) + "\n"); !why.empty()) return Fail(why);
    std::printf("%s: %d pages of filled forms (%s), truth in %s\n", c.out.c_str(), c.pages,
                c.layouts.c_str(), sidecar.string().c_str());
    return 0;
}

int RunPhoto(const PhotoCommand& c) {
    // The refusals of this command all come before the output folder is created, so bad usage
    // leaves nothing on disk.
    const Checked<cv::Size> size = ParseSize(c.size);
    if (!size.ok()) return Refuse(size.refusal());
    if (auto refusal = FillRefusal(c.layout, c.answers, c.number)) return Refuse(*refusal);
    auto filled = FormOf(c.layout, c.answers, c.answersSet, c.number, c.numberSet, c.seed);
    if (!filled) return Refuse(Refusal{"--answers or --number does not fit the layout"});
    // The level's pencil: faint draws the sheet's darkness itself, the others keep --darkness.
    form::PencilVariety pencil = form::PencilForLevel(c.level);
    if (c.level != "faint") pencil.darknessMin = pencil.darknessMax = c.darkness;
    std::mt19937_64 pencilRandom(c.seed);
    form::ApplyPencil(*filled, pencilRandom, pencil);
    form::PhotoSettings settings = *form::PhotoSettingsForLevel(c.level);
    settings.frameSize = size.value();
    form::FormGeometry geometry = form::FormGeometryFor(*form::PaperFromName(c.paper));
    if (auto refusal = ApplyMarkOptions(c.marks, geometry)) return Refuse(*refusal);
    std::error_code error;
    // A folder that already exists is no error. With `error` passed in, a failure is reported with
    // the folder's name instead of being thrown.
    fs::create_directories(c.out, error);
    if (error) return Fail(c.out + ": " + error.message());
    // Each frame is written as it is shot: 10,000 frames of 4096 x 4096 would want 640 GB at once.
    // The same frames as SimulateHandHeld's, in the same order.
    form::PhotoSimulator simulator(geometry, *filled, settings, c.seed);
    form::SheetPose pose = simulator.RandomPose();
    form::FrameTruth first;
    for (int i = 0; i < c.frames; ++i) {
        // The pose moves after the shot, so the first frame shows the random pose and each later
        // one the jittered pose of the frame before. Swapping the two calls would give other
        // frames for the same seed.
        const form::SimulatedFrame frame = simulator.Shoot(pose);
        pose = simulator.Jitter(pose);
        if (i == 0) first = frame.truth;
        char stem[32];
        // Numbers start at 1 with at least four digits: frame_0001, and frame_10000 for the
        // largest --frames, which still fits `stem`.
        std::snprintf(stem, sizeof stem, "frame_%04d", i + 1);
        const fs::path image = fs::path(c.out) / (std::string(stem) + "." + c.format);
        cv::Mat bgr;
        // OpenCV's encoders take the channels in BGR order; without this step red and blue would
        // change places in the file.
        cv::cvtColor(frame.rgba, bgr, cv::COLOR_RGBA2BGR);
        if (auto why = WritePicture(image, bgr); !why.empty()) return Fail(why);
        const fs::path truth = fs::path(c.out) / (std::string(stem) + ".json");
        if (auto why = WriteText(truth, form::TruthJson(frame.truth)); !why.empty()) return Fail(why);
    }
    std::printf("%s: %d frames, code %s, answers \"%s\", number \"%s\"\n", c.out.c_str(), c.frames,
                first.code.c_str(), first.answers.c_str(), first.number.c_str());
    return 0;
}

int RunVideo(const VideoCommand& c) {
    std::string ext = fs::path(c.out).extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The name is checked before anything is rendered, so a wrong one costs no time; ".AVI" passes
    // after the lowering above.
    if (ext != ".avi" && ext != ".y4m")
        return Refuse(Refusal{"--out " + text::ShownOnTerminal(c.out) + ": name an .avi (MJPG) or .y4m (raw) file"});
    if (auto refusal = FillRefusal(c.layout, c.answers, c.number)) return Refuse(*refusal);
    auto filled = FormOf(c.layout, c.answers, c.answersSet, c.number, c.numberSet, c.seed);
    if (!filled) return Refuse(Refusal{"--answers or --number does not fit the layout"});
    const Checked<cv::Size> size = ParseSize(c.size);
    if (!size.ok()) return Refuse(size.refusal());
    form::PhotoSettings settings = *form::PhotoSettingsForLevel(c.level);
    settings.frameSize = size.value();
    form::VideoOptions options;
    options.seconds = c.seconds;
    options.fps = c.fps;
    const form::VideoOutcome video =
        form::WriteHandHeldVideo(c.out, form::FormGeometryFor(*form::PaperFromName(c.paper)),
                                 *filled, settings, options, c.seed);
    if (!video.write.ok) return Fail(video.write.error);
    // The truth text is parsed back so that the video's own facts can join it; ordered_json keeps
    // the keys in the order they were added.
    nlohmann::ordered_json sidecar = nlohmann::ordered_json::parse(form::TruthJson(video.truth));
    sidecar["frames"] = video.frames;
    sidecar["heldFrom"] = video.heldFrom;
    sidecar["fps"] = c.fps;
    const fs::path truth = fs::path(c.out).replace_extension(".json");
    if (auto why = WriteText(truth, sidecar.dump(2) + "\n"); !why.empty()) return Fail(why);
    std::printf("%s: %d frames, sheet held from frame %d, code %s, answers \"%s\", number \"%s\"\n",
                c.out.c_str(), video.frames, video.heldFrom, video.truth.code.c_str(),
                video.truth.answers.c_str(), video.truth.number.c_str());
    return 0;
}

// The smallest layout that holds `questions`, or nullptr.
const scan::Layout* LayoutHolding(std::size_t questions) {
    // The first fit is the smallest only while kLayouts runs from the smallest capacity up. With
    // 20, 30 and 40, a 25-letter key gets 30 and a 41-letter key gets nullptr. Zero questions fit
    // the first layout, so RunClass tests for an empty key itself.
    for (const scan::Layout& l : scan::kLayouts)
        if (questions <= static_cast<std::size_t>(l.capacity)) return &l;
    return nullptr;
}

int RunClass(const ClassCommand& c) {
    const scan::Layout* layout = LayoutHolding(c.key.size());
    if (c.key.empty() || layout == nullptr ||
        c.key.find_first_not_of("ABCDE") != std::string::npos)
        return Refuse(Refusal{"--key " + text::ShownOnTerminal(c.key) + ": give 1 to 40 letters A-E"});
    std::error_code error;
    fs::create_directories(c.out, error);
    if (error) return Fail(c.out + ": " + error.message());
    form::ClassOptions options;
    options.students = c.students;
    options.misleadingEvery = c.misleadingEvery;
    const auto students = form::SimulateClass(c.key, options, c.seed);
    const form::FormGeometry geometry = form::FormGeometryFor(form::Paper::A4);
    const form::PhotoSettings settings = *form::PhotoSettingsForLevel(c.level);
    for (std::size_t i = 0; i < students.size(); ++i) {
        // The layout's unused questions stay blank.
        const auto filled = form::FormFromText(*layout, students[i].answers, students[i].number);
        // This ends with 1 and not 2, since the answers come from the simulation and not from the
        // command line.
        if (!filled) return Fail("simulated answers do not fit the layout");
        // One frame per student, each with its own seed: with --seed 1 the class itself uses 1,
        // the first photo 2 and the second 3. front() relies on the one frame asked for here.
        const auto frame = form::SimulateHandHeld(geometry, *filled, settings, 1, c.seed + i + 1);
        char name[48];
        std::snprintf(name, sizeof name, "student-%02zu.png", i + 1);
        cv::Mat bgr;
        cv::cvtColor(frame.front().rgba, bgr, cv::COLOR_RGBA2BGR);
        if (auto why = WritePicture(fs::path(c.out) / name, bgr); !why.empty()) return Fail(why);
    }
    // The key goes last, so a run that failed on a photo writes no key.txt.
    if (auto why = WriteText(fs::path(c.out) / "key.txt", c.key + "\n"); !why.empty()) return Fail(why);
    std::printf("%s: %zu students on the %d-question layout, key %s\n", c.out.c_str(),
                students.size(), layout->capacity, c.key.c_str());
    return 0;
}

}  // namespace zenvor::formcli
