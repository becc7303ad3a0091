/*
 * Checks how marked bubbles become answers, counts, net and score. ReadAnswers takes a layout,
 * looks for paint on the marked sheet, compares each question with the key and draws coloured dots
 * on a second sheet, so every test passes two pictures. The expected positions come from the
 * hand-written kPrinted table, not from the layout, so an error in the layout's arithmetic can't
 * hide in both. IsBubbleMarked decides on a single bubble and is also tested by itself.
 */
#include <string>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "scan/reader/readers.h"

namespace zenvor::scan {
namespace {

using testing::BlankSheet;
using testing::PaintAt;
using testing::PaintPixels;
using testing::PaintPlus;
using testing::PixelAt;

const Layout& k20 = kLayouts[0];
const Layout& k30 = kLayouts[1];
const Layout& k40 = kLayouts[2];

// Bubble centres as printed on the forms, independent of the layout arithmetic.
struct PrintedGrid {
    // Question q sits in columns[q / 10] and rows[q % 10], ten questions to a column. Question 39
    // of the 40-question form is thus the last row of the fourth column.
    const Layout* layout;
    std::vector<int> rows;
    std::vector<std::vector<int>> columns;  // option x, A..E, per column
};
const std::vector<PrintedGrid> kPrinted = {
    {&k20, {106, 142, 177, 213, 248, 284, 320, 355, 391, 426},
     {{71, 106, 142, 177, 213}, {284, 320, 355, 391, 426}}},
    {&k30, {106, 142, 177, 213, 248, 284, 319, 355, 391, 426},
     {{53, 80, 106, 133, 160}, {213, 240, 266, 293, 320}, {373, 400, 426, 453, 480}}},
    {&k40, {106, 142, 177, 213, 248, 284, 320, 355, 391, 426},
     {{22, 44, 66, 88, 111}, {155, 177, 199, 222, 244}, {288, 310, 332, 355, 377},
      {421, 444, 466, 488, 510}}},
};

// Paints the answers (letter or ' ' per question) onto a marked sheet.
cv::Mat MarkedSheet(const PrintedGrid& grid, const std::string& answers) {
    cv::Mat marked = BlankSheet();
    for (size_t q = 0; q < answers.size(); ++q) {
        if (answers[q] == ' ') continue;
        // The letters must be A to E and the text no longer than the form, as the indexes aren't
        // checked. In the 20-question form, question 14 with C is painted at x 355, y 248.
        const int option = answers[q] - 'A';
        PaintAt(marked, grid.columns[q / 10][option], grid.rows[q % 10]);
    }
    return marked;
}

std::string Cycle(int n) {
    std::string s;
    // Neighbouring questions get different letters, and q / 10 shifts each column by one:
    // questions 0, 10, 20 and 30 give A, B, C and D. Reading the columns in the wrong order would
    // therefore change the answers.
    for (int q = 0; q < n; ++q) s += "ABCDE"[(q * 3 + q / 10) % 5];
    return s;
}

TEST(ReadAnswers, ReadsEveryBubbleOfEveryLayoutAtItsPrintedPlace) {
    for (const PrintedGrid& grid : kPrinted) {
        const std::string key = Cycle(grid.layout->capacity);
        cv::Mat marked = MarkedSheet(grid, key);
        cv::Mat rgba = BlankSheet();
        // The key equals the painted answers, so every question must come out right and the score
        // must be 100 for each capacity.
        const AnswerReading r = ReadAnswers(*grid.layout, marked, rgba, key, 0);
        EXPECT_EQ(r.answers, key) << grid.layout->code;
        EXPECT_EQ(r.dogru, grid.layout->capacity) << grid.layout->code;
        EXPECT_DOUBLE_EQ(r.puan, 100) << grid.layout->code;
    }
}

TEST(ReadAnswers, SpotChecksOfTheGrid) {
    struct Case {
        std::string name;
        const Layout* layout;
        int question;
        cv::Point centre;
    };
    const std::vector<Case> cases = {
        {"30 questions, row 6 at 319", &k30, 6, {53, 319}},
        {"20 questions, q 10 starts the second column at 284", &k20, 10, {284, 106}},
        {"40 questions, last bubble", &k40, 39, {421, 426}},
    };
    for (const Case& c : cases) {
        // The key ends at the question under test, which makes its answer the last character:
        // question 6 needs seven letters. The questions before it are read as blank.
        const std::string key(c.question + 1, 'A');
        cv::Mat rgba = BlankSheet();
        cv::Mat exact = BlankSheet();
        PaintPlus(exact, c.centre.x, c.centre.y);
        EXPECT_EQ(ReadAnswers(*c.layout, exact, rgba, key, 0).answers.back(), 'A') << c.name;
        // The five samples of the row one pixel lower share only two with this one.
        cv::Mat lower = BlankSheet();
        PaintPlus(lower, c.centre.x, c.centre.y + 1);
        EXPECT_EQ(ReadAnswers(*c.layout, lower, rgba, key, 0).answers.back(), ' ') << c.name;
    }
}

TEST(IsBubbleMarked, FourOfTheFiveSamplesWithGreenAndBlue) {
    const int x = 100, y = 100;
    // The centre and its four direct neighbours. Each is left out once, so no single sample is
    // indispensable.
    const std::vector<cv::Point> plus = {{x + 1, y}, {x - 1, y}, {x, y}, {x, y + 1}, {x, y - 1}};
    for (size_t skip = 0; skip < plus.size(); ++skip) {
        std::vector<cv::Point> four = plus;
        four.erase(four.begin() + skip);
        cv::Mat sheet = BlankSheet();
        PaintPixels(sheet, four);
        EXPECT_TRUE(IsBubbleMarked(sheet, x, y)) << "all but sample " << skip;
        // One sample fewer than needed. With the two diagonals added, five pixels are painted but
        // only three of them count.
        std::vector<cv::Point> three = four;
        three.pop_back();
        cv::Mat sparse = BlankSheet();
        PaintPixels(sparse, three);
        PaintPixels(sparse, {{x + 1, y + 1}, {x - 1, y - 1}});  // diagonals are not samples
        EXPECT_FALSE(IsBubbleMarked(sparse, x, y)) << "three samples, skip " << skip;
    }
    struct Colour {
        std::string name;
        cv::Scalar value;
        bool counts;
    };
    // The values are in RGBA order: green and blue must both be exactly 255, while red and alpha
    // don't matter. A sheet whose channels were lowered to 254 by CopyAndLowerWhite therefore
    // holds no marked pixel until something is painted on it.
    for (const Colour& c : std::vector<Colour>{{"paint", {0, 255, 255, 255}, true},
                                               {"white glare", {255, 255, 255, 255}, true},
                                               {"cyan with alpha 0", {9, 255, 255, 0}, true},
                                               {"B 254", {0, 255, 254, 255}, false},
                                               {"G 254", {0, 254, 255, 255}, false},
                                               {"pure blue", {0, 0, 255, 255}, false}}) {
        cv::Mat sheet = BlankSheet();
        PaintPixels(sheet, plus, c.value);
        EXPECT_EQ(IsBubbleMarked(sheet, x, y), c.counts) << c.name;
    }
}

// The net is the right answers minus wrong / type, not below 0, and the score is the net's share
// of the questions in percent. With type 4, 10 right and 3 wrong give 10 - 0.75 = 9.25, and 9.25 *
// 5 = 46.25.
TEST(ReadAnswers, GradesCountsNetAndScore) {
    const std::string key20 = "ABCDEABCDEABCDEABCDE";
    // Gives a letter that differs from the key's for any key letter.
    const auto wrongOf = [](char k) { return k == 'A' ? 'B' : 'A'; };
    // `plan`: c correct, w wrong, '.' empty, per question.
    const auto answersFor = [&](const std::string& key, const std::string& plan) {
        std::string a;
        for (size_t q = 0; q < plan.size(); ++q)
            a += plan[q] == 'c' ? key[q] : plan[q] == 'w' ? wrongOf(key[q]) : ' ';
        return a;
    };
    struct Case {
        std::string name;
        std::string plan;
        int type;
        int dogru, yanlis, bos;
        double net, puan;
    };
    // Each plan is two adjacent literals that join into 20 characters, one literal per column of
    // the form. In the third case 1 - 8 / 4 is -1, which becomes 0.
    const std::vector<Case> cases = {
        {"10 right, 3 wrong, type 4", "cccccccccc" "www......." , 4, 10, 3, 7, 9.25, 46.25},
        {"type 0: wrong answers cost nothing", "cccccccccc" "www......." , 0, 10, 3, 7, 10, 50},
        {"net below zero becomes 0", "cwwwwwwww." "..........", 4, 1, 8, 11, 0, 0},
        {"no wrong answers, any type", "ccccc....." "..........", 3, 5, 0, 15, 5, 25},
        {"all empty", "...................." , 4, 0, 0, 20, 0, 0},
        {"type 3, net not rounded", "cccccccccc" "w........." , 3, 10, 1, 9, 10 - 1.0 / 3, (10 - 1.0 / 3) * 5},
    };
    for (const Case& c : cases) {
        cv::Mat marked = MarkedSheet(kPrinted[0], answersFor(key20, c.plan));
        cv::Mat rgba = BlankSheet();
        const AnswerReading r = ReadAnswers(k20, marked, rgba, key20, c.type);
        EXPECT_EQ(r.dogru, c.dogru) << c.name;
        EXPECT_EQ(r.yanlis, c.yanlis) << c.name;
        EXPECT_EQ(r.bos, c.bos) << c.name;
        EXPECT_DOUBLE_EQ(r.net, c.net) << c.name;
        EXPECT_DOUBLE_EQ(r.puan, c.puan) << c.name;
        EXPECT_EQ(r.answers, answersFor(key20, c.plan)) << c.name;
    }
}

// Question 0 has the right letter B marked as well as D, and still counts as wrong: a second mark
// spoils the question.
TEST(ReadAnswers, DoubleMarksAreWrongStarredAndBothRed) {
    cv::Mat marked = BlankSheet();
    PaintAt(marked, 106, 106);  // q0 B
    PaintAt(marked, 177, 106);  // q0 D
    PaintAt(marked, 71, 142);   // q1 A, right
    PaintAt(marked, 106, 177);  // q2 B, wrong
    cv::Mat rgba = BlankSheet();
    const AnswerReading r = ReadAnswers(k20, marked, rgba, "BAC", 0);
    EXPECT_EQ(r.answers, "*AB");
    EXPECT_EQ(r.dogru, 1);
    EXPECT_EQ(r.yanlis, 2);
    EXPECT_EQ(r.bos, 0);
    const cv::Vec4b red(255, 0, 0, 255), green(0, 255, 0, 255);
    EXPECT_EQ(PixelAt(rgba, 106, 106), red);
    EXPECT_EQ(PixelAt(rgba, 177, 106), red);
    EXPECT_EQ(PixelAt(rgba, 71, 142), green);
    EXPECT_EQ(PixelAt(rgba, 71 + 8, 142), green) << "thickness 18";
    EXPECT_NE(PixelAt(rgba, 71 + 11, 142), green);
    EXPECT_EQ(PixelAt(rgba, 106, 177), red);
    EXPECT_EQ(PixelAt(rgba, 142, 106), PixelAt(BlankSheet(), 0, 0)) << "unmarked: no dot";
}

TEST(ReadAnswers, KeyLengthDecidesWhatIsRead) {
    const std::string all = Cycle(20);
    cv::Mat marked = MarkedSheet(kPrinted[0], all);
    struct Case {
        std::string name;
        std::string key;
        std::string answers;
        int dogru;
        double puan;
    };
    // The score refers to the questions read, not to the form: 5 right out of a 5-letter key is
    // 100. The lower-case key gives 5 wrong answers, and the net below zero becomes 0.
    const std::vector<Case> cases = {
        {"short key: only its rows", all.substr(0, 5), all.substr(0, 5), 5, 100},
        {"key longer than the sheet: capacity questions", all + "ABCDE", all, 20, 100},
        {"empty key: nothing read, no division by zero", "", "", 0, 0},
        {"lower-case key letters never match", "abcde", all.substr(0, 5), 0, 0},
    };
    for (const Case& c : cases) {
        cv::Mat rgba = BlankSheet();
        const AnswerReading r = ReadAnswers(k20, marked, rgba, c.key, 4);
        EXPECT_EQ(r.answers, c.answers) << c.name;
        EXPECT_EQ(r.dogru, c.dogru) << c.name;
        EXPECT_EQ(r.dogru + r.yanlis + r.bos, static_cast<int>(c.answers.size())) << c.name;
        EXPECT_DOUBLE_EQ(r.puan, c.puan) << c.name;
    }
    // Question 5 is marked A on the sheet, at 71, 284, but lies just behind the five-letter key,
    // so its bubble must stay unpainted.
    cv::Mat rgba = BlankSheet();
    ReadAnswers(k20, marked, rgba, all.substr(0, 5), 0);
    EXPECT_EQ(PixelAt(rgba, 71, 284), PixelAt(BlankSheet(), 0, 0)) << "row 5 not read, no dot";
}

}  // namespace
}  // namespace zenvor::scan
