// The command-line scanner as a teacher runs it: photos, a folder, a video and
// files that are not sheets, with the JSON lines and the exit code checked.
#include <array>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sys/wait.h>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "form/render.h"
#include "form/video.h"
#include "scan/reader/layout.h"

namespace fs = std::filesystem;
using namespace zenvor;

namespace {

// Runs the built zenvor-scan through the shell and checks its JSON lines, messages, files and exit
// codes. Each test prepares its inputs in a folder of its own; most photos come from writePhoto,
// which pictures the one sheet that sheet() fills in with kAnswers and kNumber. The run helper
// parses standard output line by line, while runForText returns one stream as plain text. Expected
// grades follow from laying kAnswers against kKey. When the tool has not been built, the tests are
// skipped.
const std::string kKey = "ABCDEABCDEABCDEABCDE";
// Question 6 is the double mark, shown as *, questions 7 and 8 are blank, and 19 and 20 say A
// where the key has D and E.
const std::string kAnswers = "ABCDE*  DEABCDEABCAA";  // 15 right, 1 double, 2 blank, 2 wrong
// The gap must come through in its place, not close up to 1245.
const std::string kNumber = "12 45";

struct CliRun {
    // Set to -1 when the tool did not exit normally, for instance when a signal ended it.
    int exitCode;
    std::vector<nlohmann::ordered_json> lines;
};

class ScanCli : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "zenvor-scan is not built";
        // The process id and the test's name keep tests that run at the same time in separate
        // processes out of each other's folders.
        dir_ = fs::temp_directory_path() /
               ("zenvor-scan-cli-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    form::FilledForm sheet() const {
        return *form::FormFromText(scan::kLayouts[0], kAnswers, kNumber);
    }

    // Every call shows the same filled-in sheet; the seed is what varies the simulated shot. One
    // frame is made, and it is turned from RGBA to BGR because imwrite expects that order. The
    // extension in the name picks the file format.
    fs::path writePhoto(const std::string& name, std::uint64_t seed) {
        auto frames = form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), sheet(),
                                             *form::PhotoSettingsForLevel("clean"), 1, seed);
        cv::Mat bgr;
        cv::cvtColor(frames.at(0).rgba, bgr, cv::COLOR_RGBA2BGR);
        fs::path p = dir_ / name;
        cv::imwrite(p.string(), bgr);
        return p;
    }

    // The arguments must include --json, since each line of standard output is parsed and a line
    // that is not JSON throws. A line also has to fit the buffer: fgets would hand over a longer
    // one in pieces, which do not parse on their own.
    CliRun run(const std::string& args) {
        const std::string cmd = tool_.string() + " " + args + " 2>/dev/null";
        FILE* pipe = ::popen(cmd.c_str(), "r");
        CliRun r{-1, {}};
        std::array<char, 65536> buf{};
        while (std::fgets(buf.data(), buf.size(), pipe) != nullptr)
            r.lines.push_back(nlohmann::ordered_json::parse(buf.data()));
        const int status = ::pclose(pipe);
        // pclose gives a wait status, not an exit code, so the code has to be taken out of it.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    // The tool's standard error (or only its standard output, with `stdoutOnly`) and exit code.
    std::pair<int, std::string> runForText(const std::string& args, bool stdoutOnly = false) {
        // The order of the redirections matters: 2>&1 first sends standard error into the pipe,
        // and only then does standard output go to /dev/null. The other way round, both would be
        // lost.
        const std::string cmd =
            tool_.string() + " " + args + (stdoutOnly ? " 2>/dev/null" : " 2>&1 >/dev/null");
        FILE* pipe = ::popen(cmd.c_str(), "r");
        std::string text;
        std::array<char, 4096> buf{};
        while (std::fgets(buf.data(), buf.size(), pipe) != nullptr) text += buf.data();
        const int status = ::pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
    }

    fs::path tool_ = fs::path(ZENVOR_BIN_DIR) / "zenvor-scan";
    fs::path dir_;
};

// The ordered JSON type keeps members as they came, so comparing these names checks their order as
// well as their presence.
std::vector<std::string> memberNames(const nlohmann::ordered_json& j) {
    std::vector<std::string> names;
    for (auto it = j.begin(); it != j.end(); ++it) names.push_back(it.key());
    return names;
}

TEST_F(ScanCli, APhotoGivesOneJsonLineWithExactlyTheReadingsMembers) {
    const fs::path photo = writePhoto("sheet.png", 3);
    CliRun r = run("--no-retry --json --type 4 --key " + kKey + " " + photo.string());
    ASSERT_EQ(r.lines.size(), 1u);
    const auto& j = r.lines[0];
    EXPECT_EQ(memberNames(j), (std::vector<std::string>{"input", "read", "code", "answers",
                                                        "student_no", "dogru", "yanlis", "bos",
                                                        "net", "puan", "review", "review_number",
                                                        "review_code", "try"}));
    EXPECT_EQ(j["input"], photo.string());
    EXPECT_EQ(j["read"], true);
    EXPECT_EQ(j["code"], "00000");
    EXPECT_EQ(j["answers"], kAnswers);
    EXPECT_EQ(j["student_no"], kNumber);
    EXPECT_EQ(j["review"], nlohmann::ordered_json::array());  // clean pencil: nothing near the line
    EXPECT_EQ(j["review_number"], nlohmann::ordered_json::array());
    EXPECT_EQ(j["review_code"], nlohmann::ordered_json::array());
    EXPECT_EQ(j["dogru"], 15);
    // The double mark counts as wrong along with questions 19 and 20, which makes 3; the two
    // blanks are counted apart.
    EXPECT_EQ(j["yanlis"], 3);
    EXPECT_EQ(j["bos"], 2);
    // With --type 4, four wrong answers cost one right one: 15 - 3/4 = 14.25. At five points a
    // question the score is 71.25.
    EXPECT_DOUBLE_EQ(j["net"].get<double>(), 15 - 3 / 4.0);
    EXPECT_DOUBLE_EQ(j["puan"].get<double>(), (15 - 3 / 4.0) * 5);
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(ScanCli, AFolderIsReadInNameOrderAndAnUnreadPictureSetsTheExitCode) {
    writePhoto("a.png", 4);
    // A plain grey picture decodes well but shows no sheet, so it tests a failed reading and not a
    // failed decode.
    cv::imwrite((dir_ / "b.png").string(), cv::Mat(480, 640, CV_8UC3, cv::Scalar(90, 90, 90)));
    writePhoto("c.png", 5);
    // Three jobs may finish in any order, yet the lines must follow the names, with the unread
    // b.png in the middle.
    CliRun r = run("--json -j 3 --key " + kKey + " " + dir_.string());
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0]["read"], true);
    EXPECT_EQ(r.lines[1]["read"], false);
    EXPECT_EQ(memberNames(r.lines[1]), (std::vector<std::string>{"input", "read", "reason"}));
    EXPECT_EQ(r.lines[2]["read"], true);
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(ScanCli, AVideoIsReadAtTheFirstFrameThatPassesAndNamesIt) {
    const fs::path video = dir_ / "held.avi";
    form::VideoOptions options;
    options.seconds = 2;
    auto outcome = form::WriteHandHeldVideo(video.string(), form::FormGeometryFor(form::Paper::A4),
                                            sheet(), *form::PhotoSettingsForLevel("clean"),
                                            options, 9);
    ASSERT_TRUE(outcome.write.ok) << outcome.write.error;
    CliRun r = run("--json --key " + kKey + " " + video.string());
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0]["read"], true);
    EXPECT_EQ(r.lines[0]["answers"], kAnswers);
    ASSERT_TRUE(r.lines[0].contains("frame"));
    // Only the presence of a frame number from 0 up is checked, not which frame passed first.
    EXPECT_GE(r.lines[0]["frame"].get<int>(), 0);
}

TEST_F(ScanCli, AMissingOrUndecodableInputIsReportedInItsPlaceAndTheRestAreRead) {
    const fs::path good = writePhoto("good.png", 4);
    const fs::path broken = dir_ / "broken.jpg";
    { std::ofstream(broken) << "not a jpeg"; }
    // The readable photo stands between two failing inputs, so the test shows both that a failure
    // does not stop the run and that the lines keep the order of the arguments.
    CliRun r = run("--json --key " + kKey + " " + (dir_ / "missing.png").string() + " " +
                   good.string() + " " + broken.string());
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0]["read"], false);
    EXPECT_EQ(r.lines[0]["reason"], "no such file, folder or camera");
    EXPECT_EQ(r.lines[1]["read"], true);
    EXPECT_EQ(r.lines[2]["read"], false);
    EXPECT_EQ(r.lines[2]["reason"], "not an image this tool can decode");
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(ScanCli, ADecoderWarningNamesItsFile) {
    const fs::path png = writePhoto("sheet.png", 3);
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", cv::imread(png.string()), jpeg);
    // Half the data leaves the header whole, so the decoder starts and then runs out of input,
    // which it reports as a warning.
    jpeg.resize(jpeg.size() / 2);  // cut off, as an interrupted copy leaves it
    const fs::path cut = dir_ / "cut.jpg";
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the tool runs.
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                static_cast<std::streamsize>(jpeg.size()));
    const auto [code, err] = runForText(cut.string());
    EXPECT_NE(err.find("zenvor-scan: " + cut.string() + ": warning: Premature end of JPEG file"),
              std::string::npos)
        << err;
}

TEST_F(ScanCli, WithoutAKeyEveryQuestionIsReadAndNothingGraded) {
    const fs::path photo = writePhoto("sheet.png", 3);
    const fs::path csv = dir_ / "out.csv";
    CliRun r = run("--json --csv " + csv.string() + " " + photo.string());
    ASSERT_EQ(r.lines.size(), 1u);
    // The same members as with a key, minus the five that hold the grading.
    EXPECT_EQ(memberNames(r.lines[0]), (std::vector<std::string>{"input", "read", "code", "answers",
                                                                 "student_no", "review", "review_number",
                                                                 "review_code", "try"}));
    EXPECT_EQ(r.lines[0]["answers"], kAnswers);
    std::ifstream in(csv);
    std::string header, row;
    std::getline(in, header);
    std::getline(in, row);
    // The six commas after the student number enclose five empty fields, one for each grading
    // value that is missing without a key.
    EXPECT_NE(row.find("\"" + kAnswers + "\",\"12 45\",,,,,,"), std::string::npos) << row;
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(ScanCli, AKeyIsCaseFoldedAndAKeyLongerThanTheSheetLeavesItUngraded) {
    const fs::path photo = writePhoto("sheet.png", 3);
    // Five letters grade only the first five questions. All five match, and the answers are cut to
    // the length of the key.
    CliRun folded = run("--json --key " + std::string("abcde") + " " + photo.string());
    ASSERT_EQ(folded.lines.size(), 1u);
    EXPECT_EQ(folded.lines[0]["dogru"], 5);
    EXPECT_EQ(folded.lines[0]["answers"], "ABCDE");
    // Thirty letters are within the 40 of the largest form, so the command line accepts the key.
    // Only when the sheet turns out to have 20 questions does it fail, as an unread input with
    // exit code 1 and not as bad usage with 2.
    CliRun tooLong = run("--json --key " + std::string(30, 'A') + " " + photo.string());
    ASSERT_EQ(tooLong.lines.size(), 1u);
    EXPECT_EQ(tooLong.lines[0]["read"], false);
    EXPECT_EQ(tooLong.lines[0]["reason"],
              "the key has 30 letters, the sheet's form (code 00000) only 20 questions");
    EXPECT_EQ(tooLong.exitCode, 1);
}

// Bad usage: exit 2 and a message that names the value and the limit.
TEST_F(ScanCli, RefusalsExitWithTwoAndNameTheValue) {
    const fs::path photo = writePhoto("sheet.png", 3);
    fs::create_directories(dir_ / "a");
    { std::ofstream(dir_ / "file") << "x"; }
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"--key abcdeXYZ " + photo.string(), "character 6 is 'X'"},
        {"--key " + std::string(45, 'B') + " " + photo.string(), "45 letters, more than the 40"},
        {"--bogus " + photo.string(), "--bogus"},
        {"", "INPUT is required"},
        {"--annotate " + (dir_ / "file").string() + " " + photo.string(), "needs a folder"},
        {"--blur 4 " + photo.string(), "--blur 4: the kernel side must be an odd"},
        {"-j 0 " + photo.string(), "--jobs"},
    };
    for (const auto& c : cases) {
        // Only standard error is captured here, so a message printed to standard output would not
        // be found.
        const auto [code, err] = runForText(c.args);
        EXPECT_EQ(code, 2) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << "\n" << err;
    }
}

TEST_F(ScanCli, HelpExitsWithZeroAndStatesTheExitCodes) {
    // Help that was asked for belongs on standard output, so this call reads that stream instead
    // of standard error.
    const auto [code, out] = runForText("--help", true);
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("2 on bad usage"), std::string::npos);
}

TEST_F(ScanCli, AnnotationsOfInputsWithTheSameNameDoNotOverwriteEachOther) {
    fs::create_directories(dir_ / "one");
    fs::create_directories(dir_ / "two");
    // The two sheets get the same file name in different folders. Their originals lie in the
    // parent folder, which is not among the inputs, so they are not scanned.
    cv::imwrite((dir_ / "one" / "s.png").string(), cv::imread(writePhoto("a.png", 4).string()));
    cv::imwrite((dir_ / "two" / "s.png").string(), cv::imread(writePhoto("b.png", 5).string()));
    const fs::path out = dir_ / "annotated";
    CliRun r = run("--json --annotate " + out.string() + " " + (dir_ / "one").string() + " " +
                   (dir_ / "two").string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(fs::exists(out / "s.png"));
    // The folders are given in the order one, two, and the second picture is the one that gets a
    // number.
    EXPECT_TRUE(fs::exists(out / "s-2.png"));
}

// A picture that cannot be put in place is named with its reason, the others are
// written, and the run says by its exit code that not all it was asked for was done.
TEST_F(ScanCli, AnAnnotationThatCannotBeWrittenIsNamedAndFailsTheRun) {
    const fs::path a = writePhoto("a.png", 4), b = writePhoto("b.png", 5);
    const fs::path out = dir_ / "annotated";
    // A folder already stands where the first picture should go, and a file cannot replace a
    // folder.
    fs::create_directories(out / "a.png");
    const auto [code, err] = runForText("--annotate " + out.string() + " " + a.string() + " " + b.string());
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("zenvor-scan: " + a.string() + ": cannot replace " + (out / "a.png").string() +
                       ": Is a directory"),
              std::string::npos)
        << err;
    // Both sheets still count as read, so the exit code of 1 comes from the unwritten picture
    // alone.
    EXPECT_NE(err.find("2 read, 0 not read"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_regular_file(out / "b.png"));
}

TEST_F(ScanCli, APdfIsReadPageByPageAndEveryOutputNamesThePage) {
    // A fixed seed gives the same forms on every run, so a failure can be repeated.
    std::mt19937_64 random(21);
    std::vector<form::FilledForm> forms;
    // Each page uses a different layout, so pages that were swapped or read twice would show in
    // the code as well as in the answers.
    for (int i = 0; i < 3; ++i) forms.push_back(form::RandomForm(scan::kLayouts[i], random));
    const fs::path pdf = dir_ / "feeder.pdf";
    ASSERT_TRUE(form::WriteFormsPdf(pdf.string(), form::FormGeometryFor(form::Paper::A4), forms).ok);
    const fs::path csv = dir_ / "out.csv", out = dir_ / "annotated";
    CliRun r = run("--json --csv " + csv.string() + " --annotate " + out.string() + " " + pdf.string());
    ASSERT_EQ(r.lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Pages are numbered from 1 and the forms from 0, so forms[0] is checked against #page=1
        // and feeder-page-1.png.
        const std::string page = pdf.string() + "#page=" + std::to_string(i + 1);
        EXPECT_EQ(r.lines[i]["input"], page);
        EXPECT_EQ(r.lines[i]["code"], scan::kLayouts[i].code) << page;
        EXPECT_EQ(r.lines[i]["answers"], form::AnswerText(forms[i])) << page;
        EXPECT_TRUE(fs::exists(out / ("feeder-page-" + std::to_string(i + 1) + ".png"))) << page;
    }
    std::ifstream in(csv);
    const std::string table((std::istreambuf_iterator<char>(in)), {});
    // The quoted name followed by true ties the last page to its own row in the table and shows
    // that it was read.
    EXPECT_NE(table.find("\"" + pdf.string() + "#page=3\",true"), std::string::npos) << table;
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
