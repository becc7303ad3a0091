// Printed pages read back: a page rendered at print resolution, seen as a camera
// sees paper, must read as the form it is, blank or filled.
#include <bit>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "form/filled_form.h"
#include "form/render.h"
#include "helpers.h"

namespace zenvor::form::testing {
namespace {

// At 150 dpi an A4 page is about 1240 pixels wide: 210 / 25.4 * 150.
constexpr double kPrintDpi = 150;

struct PageCase {
    int layout;
    Paper paper;
};

// Both accessors read GetParam, so they work only inside a running TEST_P. The plain TEST cases
// below share the suite's name but do not derive from this class, and pick their layout
// themselves.
class PrintedPage : public ::testing::TestWithParam<PageCase> {
protected:
    const scan::Layout& layout() const { return scan::kLayouts[GetParam().layout]; }
    FormGeometry geometry() const { return FormGeometryFor(GetParam().paper); }
};

TEST_P(PrintedPage, BlankFormReadsItsCodeAndNoAnswers) {
    const cv::Mat page = Photographed(RenderPage(geometry(), BlankForm(layout()), kPrintDpi));
    const scan::SheetReading r = scan::ReadSheet(page, ReadAll(layout()));
    ASSERT_TRUE(r.read) << r.error.detail;
    EXPECT_EQ(r.code, layout().code);
    // An unanswered question reads as one space, so a blank sheet gives as many spaces as the
    // layout has questions, and the count of blanks on the next line must agree.
    EXPECT_EQ(r.answers.answers, std::string(layout().capacity, ' '));
    EXPECT_EQ(r.answers.bos, layout().capacity);
    // One space for each of the five digit columns.
    EXPECT_EQ(r.numberText, "     ");
}

TEST_P(PrintedPage, FilledFormsReadAsFilled) {
    // The seed mixes layout and paper so that the cases draw from different seeds, and a rerun
    // repeats them. The generator stays outside the loop, so the three sheets of a case follow on
    // from one another.
    std::mt19937_64 students(GetParam().layout * 10 + static_cast<int>(GetParam().paper));
    for (int sheet = 0; sheet < 3; ++sheet) {
        // Asking for blanks and double marks brings spaces and stars into the expected text, not
        // just single letters.
        FilledForm form = RandomForm(layout(), students, {.blank = 0.15, .doubleMark = 0.15});
        // The sheets get 0.6, 0.8 and 1.0 in turn. This has to follow RandomForm, which returns a
        // whole new form.
        form.darkness = 0.6 + 0.2 * sheet;
        const cv::Mat page = Photographed(RenderPage(geometry(), form, kPrintDpi));
        const scan::SheetReading r = scan::ReadSheet(page, ReadAll(layout()));
        ASSERT_TRUE(r.read) << r.error.detail;
        EXPECT_EQ(r.code, layout().code);
        EXPECT_EQ(r.answers.answers, AnswerText(form)) << "sheet " << sheet;
        EXPECT_EQ(r.numberText, NumberText(form)) << "sheet " << sheet;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PrintedPage,
                         ::testing::Values(PageCase{0, Paper::A4}, PageCase{1, Paper::A4},
                                           PageCase{2, Paper::A4}, PageCase{0, Paper::A5},
                                           PageCase{1, Paper::A5}, PageCase{2, Paper::A5}),
                         [](const auto& info) {
                             // GoogleTest needs a distinct name for each case; neither the
                             // capacity nor the paper is enough alone, as each layout is used on
                             // both papers.
                             return std::to_string(scan::kLayouts[info.param.layout].capacity) +
                                    "q_" + std::string(PaperName(info.param.paper));
                         });

// By the reading rules alone a page straight from the renderer has saturated white
// paper, which counts as painted: every code cell is filled and the code names no
// layout. That is what whiteIsPaper is for; the misread guard, which finds no ink in
// those cells, drops the page.
TEST(PrintedPage, PureWhitePaperReadsAsNoKnownFormByTheRulesAlone) {
    const scan::Layout& layout = scan::kLayouts[0];
    const cv::Mat page = RenderPage(FormGeometryFor(Paper::A4), BlankForm(layout), kPrintDpi);
    scan::ReadOptions exact = ReadAll(layout);
    exact.whiteIsPaper = false;
    exact.guard = false;
    const scan::SheetReading r = scan::ReadSheet(page, exact);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.code, "11111");
    // A reading can succeed and still name no layout: read says that the cells could be read, not
    // that their code is known. A caller has to check both.
    EXPECT_EQ(r.layout, nullptr);
    // whiteIsPaper stays off, so the guard is the only thing that differs from the reading above.
    exact.guard = true;
    EXPECT_EQ(scan::ReadSheet(page, exact).error.detail, "guard: a mark read where the sheet shows none");
}

// A digital page (pure white paper, sharp print) at any resolution reads its true
// code, answers and number by default, filled or blank, on every layout.
TEST(PrintedPage, DigitalPagesReadTrueAtEveryResolution) {
    const struct {
        int layout;
        double dpi;
        bool blank;
    } cases[] = {
        {0, 100, false}, {1, 100, false}, {2, 100, false}, {0, 200, false}, {1, 300, false},
        {2, 300, false}, {0, 600, false}, {2, 600, false}, {0, 150, true},  {1, 150, true},
        {2, 600, true},
    };
    // One generator serves all the rows, and blank rows draw nothing from it. A filled row added
    // in the middle therefore changes the forms of the filled rows after it.
    std::mt19937_64 random(7);
    for (const auto& c : cases) {
        const scan::Layout& layout = scan::kLayouts[c.layout];
        const FilledForm form = c.blank ? BlankForm(layout) : RandomForm(layout, random);
        const cv::Mat page = RenderPage(FormGeometryFor(Paper::A4), form, c.dpi);
        const scan::SheetReading r = scan::ReadSheet(page, ReadAll(layout));
        // The row's label goes into each failure message, as in "20 questions at 100 dpi", since
        // all rows run inside one test.
        const std::string row = std::to_string(layout.capacity) + " questions at " +
                                std::to_string(static_cast<int>(c.dpi)) + " dpi" +
                                (c.blank ? ", blank" : "");
        ASSERT_TRUE(r.read) << row << ": " << r.error.detail;
        EXPECT_EQ(r.code, layout.code) << row;
        EXPECT_EQ(r.answers.answers, AnswerText(form)) << row;
        EXPECT_EQ(r.numberText, NumberText(form)) << row;
    }
}

TEST(FormFiles, PdfAndPngAreWritten) {
    const auto dir = TempFolder("files");
    const FormGeometry g = FormGeometryFor(Paper::A5);
    const FilledForm blank = BlankForm(scan::kLayouts[1]);
    ASSERT_TRUE(WriteFormPdf((dir / "form.pdf").string(), g, blank).ok);
    std::ifstream pdf(dir / "form.pdf", std::ios::binary);
    // The string starts as five zero bytes, so a file that is empty or too short fails the
    // comparison instead of leaving the test with an undefined value.
    std::string head(5, '\0');
    pdf.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    ASSERT_TRUE(WriteFormPng((dir / "form.png").string(), g, blank, 100).ok);
    // imread does not throw for a file it cannot decode but returns an empty matrix, whose 0
    // columns fail the next check.
    const cv::Mat png = cv::imread((dir / "form.png").string());
    // Sizes are rounded to the nearest pixel: 148 / 25.4 * 100 is 582.7 and 210 / 25.4 * 100 is
    // 826.8. Cutting off the fraction would give 582 and 826.
    EXPECT_EQ(png.cols, 583);  // 148 mm at 100 dpi
    EXPECT_EQ(png.rows, 827);  // 210 mm
    std::filesystem::remove_all(dir);
}

TEST(FormFiles, UnwritablePathIsReportedNotThrown) {
    const std::string path = "/nonexistent-folder/form";
    const FormGeometry g = FormGeometryFor(Paper::A4);
    const FilledForm blank = BlankForm(scan::kLayouts[0]);
    // Both writers run while this list is built, so an exception from either would end the test
    // before the first check.
    for (const WriteOutcome& w : {WriteFormPdf(path + ".pdf", g, blank),
                                  WriteFormPng(path + ".png", g, blank, 72)}) {
        EXPECT_FALSE(w.ok);
        // The path is searched for without its extension, so one check serves the PDF and the PNG.
        EXPECT_NE(w.error.find("/nonexistent-folder/form"), std::string::npos) << w.error;
    }
}

TEST(FilledFormText, ReaderTextRoundTrips) {
    struct Row {
        int layout;
        const char* answers;
        const char* number;
        const char* wantAnswers;  // nullptr: rejected
        const char* wantNumber;
    };
    // Short input is filled up with spaces on the right: "AB C*" has five characters and comes
    // back with twenty. Spaces inside the text keep their place, because each position is a
    // question or a digit.
    const Row rows[] = {
        {0, "AB C*", "12345", "AB C*               ", "12345"},
        {0, "", "", "                    ", "     "},
        {1, "EEEEEDDDDDCCCCCBBBBBAAAAA*****", " 2 4*", "EEEEEDDDDDCCCCCBBBBBAAAAA*****", " 2 4*"},
        {2, "a", "1", nullptr, nullptr},                        // lower case is no answer
        {0, "AAAAAAAAAAAAAAAAAAAAA", "1", nullptr, nullptr},     // 21 answers on 20 questions
        {0, "A", "123456", nullptr, nullptr},                   // six digits
        {0, "A", "12x", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("answers \"") + row.answers + "\" number \"" + row.number + "\"");
        const auto form = FormFromText(scan::kLayouts[row.layout], row.answers, row.number);
        // Only wantAnswers marks a row as rejected; wantNumber is not looked at then. The continue
        // keeps the empty result from being dereferenced below.
        if (row.wantAnswers == nullptr) {
            EXPECT_FALSE(form);
            continue;
        }
        ASSERT_TRUE(form);
        EXPECT_EQ(AnswerText(*form), row.wantAnswers);
        EXPECT_EQ(NumberText(*form), row.wantNumber);
    }
}

TEST(FilledFormText, DoubleMarksFillTwoBubbles) {
    const auto form = FormFromText(scan::kLayouts[0], "*", "*");
    ASSERT_TRUE(form);
    // The test fixes how many bubbles a star fills, not which ones. The cast is needed because
    // std::popcount takes unsigned types only.
    EXPECT_EQ(std::popcount(unsigned(form->answers[0])), 2);
    EXPECT_EQ(std::popcount(unsigned(form->digits[0])), 2);
}

}  // namespace
}  // namespace zenvor::form::testing
