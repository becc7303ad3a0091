// The scanner's inputs and names without running the tool: what a folder expands
// to, how pages and cameras are named, and annotation names that never collide.
#include <fstream>

#include <gtest/gtest.h>

#include "annotations.h"
#include "inputs.h"
#include "scan/reader/answer_key.h"
#include "summary.h"
#include "support/temp_dir.h"

namespace zenvor::cli {
namespace {

TEST(AnswerKey, IsCheckedLetterByLetterAndByLength) {
    const struct {
        std::string typed;
        std::string key;    // when accepted
        std::string error;  // when refused
    } cases[] = {
        {"abcde", "ABCDE", ""},
        {"AbCdE", "ABCDE", ""},
        {"", "", ""},
        {std::string(40, 'e'), std::string(40, 'E'), ""},
        {"abcdeXYZ", "", "character 6 is 'X'; a key holds only the letters A to E"},
        {"AB CD", "", "character 3 is ' '; a key holds only the letters A to E"},
        {"ABF", "", "character 3 is 'F'; a key holds only the letters A to E"},
        {std::string(41, 'A'), "", "41 letters, more than the 40 questions of the largest form"},
        // Characters as people count them, shown whole, and nothing the terminal acts on.
        {"AÄB", "", "character 2 is 'Ä'; a key holds only the letters A to E"},
        {"ÄBC", "", "character 1 is 'Ä'; a key holds only the letters A to E"},
        {"AB\n", "", "character 3 is '\\n'; a key holds only the letters A to E"},
        {"AB\xff", "", "character 3 is byte 0xff; a key holds only the letters A to E"},
    };
    for (const auto& c : cases) {
        const scan::KeyCheck check = scan::CheckAnswerKey(c.typed, scan::LargestCapacity());
        EXPECT_EQ(check.key, c.key) << c.typed;
        EXPECT_EQ(check.error, c.error) << c.typed;
    }
}

TEST(Inputs, AFolderExpandsToItsPicturesAndCountsTheRestAsSkipped) {
    test::TempDir dir;
    for (const char* name : {"b.png", "a.JPG", "notes.txt", "c.json"}) std::ofstream(dir / name) << "x";
    const ExpandedInputs e = ExpandInputs({dir.path().string(), (dir / "gone.png").string()});
    ASSERT_EQ(e.inputs.size(), 3u);
    EXPECT_EQ(e.inputs[0].path, (dir / "a.JPG").string());
    EXPECT_EQ(e.inputs[1].path, (dir / "b.png").string());
    EXPECT_EQ(e.inputs[2].kind, Input::Kind::Unreadable);
    EXPECT_EQ(e.inputs[2].error, "no such file, folder or camera");
    EXPECT_EQ(e.skipped.size(), 2u);
}

TEST(Inputs, ALinkToNothingOrALoopOfLinksIsSaidToBeOne) {
    test::TempDir dir;
    std::filesystem::create_symlink(dir / "gone.png", dir / "dangling.png");
    std::filesystem::create_symlink(dir / "b.png", dir / "a.png");
    std::filesystem::create_symlink(dir / "a.png", dir / "b.png");
    std::filesystem::create_directory_symlink(dir.path(), dir / "itself");
    const ExpandedInputs e =
        ExpandInputs({(dir / "dangling.png").string(), (dir / "a.png").string(), dir.path().string()});
    ASSERT_EQ(e.inputs.size(), 2u) << "the folder holds no picture: its links lead nowhere";
    for (const Input& input : e.inputs)
        EXPECT_EQ(input.error, "a link that leads nowhere: its target is gone or the links loop") << input.path;
}

TEST(Inputs, APdfThatIsNoPdfIsOneUnreadableInput) {
    test::TempDir dir;
    std::ofstream(dir / "scan.pdf") << "not a pdf";
    const ExpandedInputs e = ExpandInputs({(dir / "scan.pdf").string()});
    ASSERT_EQ(e.inputs.size(), 1u);
    EXPECT_EQ(e.inputs[0].kind, Input::Kind::Unreadable);
    EXPECT_EQ(e.inputs[0].error, "not a readable PDF");
}

TEST(Inputs, PagesAndCamerasAreNamedSo) {
    EXPECT_EQ(Input::File(Input::Kind::PdfPage, "feed.pdf", 3).name(), "feed.pdf#page=3");
    EXPECT_EQ(Input::File(Input::Kind::TiffPage, "scan.tif", 1).name(), "scan.tif#page=1");
    EXPECT_EQ(Input::CameraDevice("camera:0", 0).name(), "camera:0");
    EXPECT_EQ(Input::File(Input::Kind::Image, "x/a.png").name(), "x/a.png");
}

TEST(Annotations, NamesAreUniqueInInputOrder) {
    const std::vector<Input> inputs = {
        Input::File(Input::Kind::Image, "one/s.png"),  Input::File(Input::Kind::Image, "two/s.png"),
        Input::File(Input::Kind::Image, "s.jpg"),      Input::File(Input::Kind::PdfPage, "feed.pdf", 2),
        Input::File(Input::Kind::Image, "s-2.png"),    Input::CameraDevice("camera:1", 1),
    };
    EXPECT_EQ(AnnotationNames(inputs),
              (std::vector<std::string>{"s.png", "s-2.png", "s-3.png", "feed-page-2.png",
                                        "s-2-2.png", "camera1.png"}));
}

TEST(Summary, CountsReadNotReadAndSkipped) {
    EXPECT_EQ(SummaryLine({3, 1, 0, 0}), "zenvor-scan: 3 read, 1 not read");
    EXPECT_EQ(SummaryLine({0, 0, 2, 0}),
              "zenvor-scan: 0 read, 0 not read (no images, PDFs or videos in the inputs); 2 files "
              "in the folders skipped (no image, PDF or video)");
    EXPECT_EQ(SummaryLine({2, 0, 1, 1}),
              "zenvor-scan: 2 read, 0 not read, 1 not uploaded; 1 file in the folders skipped (no "
              "image, PDF or video)");
}

}  // namespace
}  // namespace zenvor::cli
