// The scanner's inputs and names without running the tool: what a folder expands
// to, how pages and cameras are named, and annotation names that never collide.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "annotations.h"
#include "inputs.h"
#include "scan/reader/answer_key.h"
#include "summary.h"
#include "support/temp_dir.h"

namespace zenvor::cli {
namespace {

// Calls the scanner's functions directly, inside the test process, and compares their exact
// results and messages. Each test that touches the disk works in a TempDir of its own, so the
// tests depend on no order between them. For the annotation tests, ReadSheetOf builds a finished
// outcome by hand, WriteAnnotation stores it, and FilesIn and Bytes look at what the folder then
// holds. One test lowers a limit that holds for the whole process and puts it back before its
// checks.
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
        // The limit comes from the largest form, 40 questions, so 40 letters pass and 41 do not.
        // Positions count characters from 1 and the first wrong one is named: in "abcdeXYZ" that
        // is X at 6, and in "AÄB" the two-byte Ä is character 2. Key and error are both compared,
        // so a refused key must come back empty.
        const scan::KeyCheck check = scan::CheckAnswerKey(c.typed, scan::LargestCapacity());
        EXPECT_EQ(check.key, c.key) << c.typed;
        EXPECT_EQ(check.error, c.error) << c.typed;
    }
}

TEST(Inputs, AFolderExpandsToItsPicturesAndCountsTheRestAsSkipped) {
    test::TempDir dir;
    // All four files hold the same single byte, so a picture cannot be told from the rest by its
    // content here. The capital extension of a.JPG must count too, and b.png is created first to
    // show that the result is sorted.
    for (const char* name : {"b.png", "a.JPG", "notes.txt", "c.json"}) std::ofstream(dir / name) << "x";
    const ExpandedInputs e = ExpandInputs({dir.path().string(), (dir / "gone.png").string()});
    // The folder gives two pictures and the missing path one entry of its own, in the order of the
    // arguments. The assertion stops the test before the indexing below could run past the end.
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
    // A link from the folder back to itself: expanding the folder must neither walk it without end
    // nor list anything through it.
    std::filesystem::create_directory_symlink(dir.path(), dir / "itself");
    // The two links named outright give one failed input each, while the same links met inside the
    // folder add none, which makes two in all.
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
    // The page number is printed as it was given, with no shift by one, and a plain image gets no
    // suffix.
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
    // The second s.png becomes s-2.png, and s.jpg, which is also stored as PNG, becomes s-3.png.
    // The real s-2.png then finds its name taken and becomes s-2-2.png. The colon of camera:1 is
    // dropped.
    EXPECT_EQ(AnnotationNames(inputs),
              (std::vector<std::string>{"s.png", "s-2.png", "s-3.png", "feed-page-2.png",
                                        "s-2-2.png", "camera1.png"}));
}

// The files in `folder`, by name.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // A directory iterator promises no order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads in binary mode so that two states of a file compare byte for byte. A file that cannot be
// opened gives an empty string.
std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Stands in for a real reading: just the read flag and a picture of one colour with four channels.
ScanOutcome ReadSheetOf(int rows, int cols) {
    ScanOutcome o;
    o.reading.read = true;
    o.reading.corrected = cv::Mat(rows, cols, CV_8UC4, cv::Scalar(40, 120, 200, 255));
    return o;
}

TEST(Annotations, APictureArrivesWholeAndReadableByAll) {
    test::TempDir dir;
    ASSERT_TRUE(WriteAnnotation(dir.path().string(), "s.png", ReadSheetOf(97, 75)).ok);
    const cv::Mat picture = cv::imread((dir / "s.png").string());
    // cv::Size takes the width first, so 97 rows by 75 columns is (75, 97). The unequal sides
    // would show a swap.
    EXPECT_EQ(picture.size(), cv::Size(75, 97));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "s.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"s.png"});

    // A sheet that was not read leaves no picture.
    ScanOutcome notRead = ReadSheetOf(97, 75);
    notRead.reading.read = false;
    // Having nothing to write counts as success, not as an error.
    EXPECT_TRUE(WriteAnnotation(dir.path().string(), "n.png", notRead).ok);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"s.png"});
}

// A disk that fills mid-write (a file size limit stands in for it) keeps the earlier
// picture of the name as it was and leaves no temporary file beside it.
TEST(Annotations, AWriteCutShortLeavesTheEarlierPictureAndNoPart) {
    test::TempDir dir;
    ASSERT_TRUE(WriteAnnotation(dir.path().string(), "s.png", ReadSheetOf(20, 16)).ok);
    const std::string before = Bytes(dir / "s.png");

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the saved value can be set again
    // afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Noise does not compress: the picture is far larger than the limit.
    ScanOutcome large = ReadSheetOf(400, 300);
    // The upper bound of randu is exclusive, so 256 gives bytes from 0 to 255.
    cv::randu(large.reading.corrected, cv::Scalar::all(0), cv::Scalar::all(256));
    const IoResult written = WriteAnnotation(dir.path().string(), "s.png", large);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written.ok);
    // A search with rfind from position 0 matches only at the start. The system's own reason
    // follows the colon and is left open.
    EXPECT_EQ(written.error.rfind("cannot write " + (dir / "s.png").string() + ": ", 0), 0u) << written.error;
    EXPECT_EQ(Bytes(dir / "s.png"), before);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"s.png"});
}

TEST(Summary, CountsReadNotReadAndSkipped) {
    EXPECT_EQ(SummaryLine({3, 1, 0, 0}), "zenvor-scan: 3 read, 1 not read");
    // The third number is the skipped files. With nothing read and nothing unread, the line also
    // says why.
    EXPECT_EQ(SummaryLine({0, 0, 2, 0}),
              "zenvor-scan: 0 read, 0 not read (no images, PDFs or videos in the inputs); 2 files "
              "in the folders skipped (no image, PDF or video)");
    // The fourth number is the failed uploads, printed before the skipped files and left out when
    // zero. A single file takes the singular.
    EXPECT_EQ(SummaryLine({2, 0, 1, 1}),
              "zenvor-scan: 2 read, 0 not read, 1 not uploaded; 1 file in the folders skipped (no "
              "image, PDF or video)");
}

}  // namespace
}  // namespace zenvor::cli
