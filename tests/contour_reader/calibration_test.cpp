// The calibration grid: reading the typed values and drawing the circles, alone
// and on the frozen screen.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "contour_fixture.h"
#include "contour_reader/calibration_grid.h"

namespace zenvor::contour::testing {
namespace {

// The pictures are in RGBA order, so blue is the third value and the last one is full opacity.
const cv::Vec4b kBlue(0, 0, 255, 255);

constexpr NumberFormat kPoint{'.'};
constexpr NumberFormat kComma{','};

TEST(CalibrationNumbers, TypedTextsReadAsNumbersInTheFormatOrNothing) {
    // An empty optional means that the text must be refused, which is different from reading it as
    // 0.
    struct Row {
        const char* text;
        std::optional<int> integer;
        std::optional<double> withPoint;  // read in a "." format
        std::optional<double> withComma;  // read in a "," format
    };
    // The first column is the strict one: "1e2" is a number but not an integer, and "99999999999"
    // is too large for an int yet fits a double. "1e999" is too large even for that. Grouping
    // marks are refused in both formats, so "1,000.5" is not read as 1000.5.
    const Row rows[] = {
        {"12", 12, 12, 12},          {" 7 ", 7, 7, 7},          {"-3", -3, -3, -3},
        {"+4", 4, 4, 4},             {"2.5", {}, 2.5, {}},      {"2,5", {}, {}, 2.5},
        {"-0,25", {}, {}, -0.25},    {"1e2", {}, 100, 100},     {"1,5e1", {}, {}, 15},
        {"", {}, {}, {}},            {"abc", {}, {}, {}},       {"3x", {}, {}, {}},
        {"1.000,5", {}, {}, {}},     {"1,000.5", {}, {}, {}},   {"2,,5", {}, {}, {}},
        {"NaN", {}, {}, {}},         {"inf", {}, {}, {}},
        {"99999999999", {}, 99999999999.0, 99999999999.0},
        {"1e999", {}, {}, {}},       {"+-1", {}, {}, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ParseInteger(row.text), row.integer) << "'" << row.text << "'";
        EXPECT_EQ(ParseNumber(row.text, kPoint), row.withPoint) << "'" << row.text << "' with a point";
        EXPECT_EQ(ParseNumber(row.text, kComma), row.withComma) << "'" << row.text << "' with a comma";
    }
}

TEST(CalibrationNumbers, TheProcessFormatIsTheCLocalesPointUnlessTheShellSetsAnother) {
    // Tests run in the "C" locale, as every program does until it calls setlocale.
    EXPECT_EQ(ProcessNumberFormat().decimalPoint, '.');
}

TEST(CalibrationNumbers, EachValueFallsBackAloneAndEachPairTogether) {
    // The texts stand in the order origin x and y, spacing x and y, questions, options, radius.
    // "x" spoils only the origin pair, and "abc" and the empty text fall back to 2 on their own.
    CalibrationTexts t{"30", "x", "5", "6", "abc", "4", ""};
    const CalibrationGrid g = ReadCalibrationGrid(t, kPoint);
    EXPECT_EQ(g.inpx, 10) << "the origin falls back as a pair";
    EXPECT_EQ(g.inpy, 10);
    EXPECT_EQ(g.x_aralik, 5);
    EXPECT_EQ(g.y_aralik, 6);
    EXPECT_EQ(g.soru, 2);
    EXPECT_EQ(g.secenek, 4);
    EXPECT_EQ(g.yuvarlak, 2);

    // Here the origin "30" and "40,5" is good in the comma format, while the empty y spacing also
    // discards the typed 5 for x.
    const CalibrationGrid h = ReadCalibrationGrid({"30", "40,5", "5", "", "3", "", "6"}, kComma);
    EXPECT_EQ(h.inpx, 30);
    EXPECT_EQ(h.inpy, 40.5);
    EXPECT_EQ(h.x_aralik, 10) << "the spacing falls back as a pair";
    EXPECT_EQ(h.y_aralik, 10);
    EXPECT_EQ(h.soru, 3);
    EXPECT_EQ(h.yuvarlak, 6);

    const CalibrationGrid point = ReadCalibrationGrid({"30", "40,5", "5", "6", "", "", ""}, kPoint);
    EXPECT_EQ(point.inpx, 10) << "a comma is no decimal mark in a point format";
    EXPECT_EQ(point.inpy, 10);
}

// The picture with the circles drawn by hand where the grid puts them.
cv::Mat Expected(const cv::Mat& picture, const std::vector<cv::Point>& centres, int radius) {
    // Copying a cv::Mat shares its pixels, so without the clone the circles would land in the
    // caller's picture as well.
    cv::Mat e = picture.clone();
    for (const cv::Point& c : centres) cv::circle(e, c, radius, cv::Scalar(0, 0, 255, 255), 1);
    return e;
}

TEST(CalibrationGridDrawing, QuestionsRunAlongXAndOptionsAlongYWithTruncatedCentres) {
    const cv::Mat paper = PaperFrame();
    cv::Mat drawn = paper.clone();
    CalibrationGrid g;
    // The fractions show where truncation happens. Positions add up as doubles and are cut only at
    // the end: 100.9 + 50.5 = 151.4 gives 151, where cutting each value first would give 150.
    // Rounding would give 101 and 202 instead of 100 and 201.
    g.inpx = 100.9;
    g.inpy = 200;
    g.x_aralik = 50.5;
    g.y_aralik = 25;
    g.soru = 3;
    g.secenek = 2;
    g.yuvarlak = 6;
    DrawCalibrationGrid(drawn, g);
    // x: 100.9, 151.4, 201.9 -> 100, 151, 201; y: 200, 225.
    EXPECT_TRUE(SamePicture(drawn, Expected(paper, {{100, 200}, {100, 225}, {151, 200}, {151, 225},
                                                    {201, 200}, {201, 225}}, 6)));
}

TEST(CalibrationGridDrawing, BadValuesDrawWhatCanBeSeenAndNeverFail) {
    struct Row { const char* what; CalibrationGrid grid; bool changes; };
    auto grid = [](double x, double y, double xa, double ya, int q, int o, int r) {
        CalibrationGrid g;
        g.inpx = x, g.inpy = y, g.x_aralik = xa, g.y_aralik = ya, g.soru = q, g.secenek = o, g.yuvarlak = r;
        return g;
    };
    // The last value tells whether pixels may change. 1e12 does not fit an int, so such centres
    // cannot simply be cast. The huge counts would mean 4 * 10^18 circles, so that row only
    // finishes if the work is bounded. Negative spacing is valid and runs backwards: 100, 70, 40.
    const Row rows[] = {
        {"negative radius", grid(10, 10, 10, 10, 2, 2, -3), false},
        {"no questions", grid(10, 10, 10, 10, 0, 2, 2), false},
        {"negative options", grid(10, 10, 10, 10, 2, -5, 2), false},
        {"origin far outside", grid(1e12, -1e12, 10, 10, 2, 2, 2), false},
        {"huge counts, tiny spacing", grid(10, 10, 0.001, 0.001, 2000000000, 2000000000, 2), true},
        {"huge radius around the picture", grid(10, 10, 10, 10, 2, 2, 2000000000), false},
        {"negative spacing", grid(100, 100, -30, -30, 3, 3, 4), true},
    };
    for (const Row& row : rows) {
        // A fresh picture for each row, so circles from one case cannot count as a change in the
        // next.
        cv::Mat picture = PaperFrame();
        EXPECT_NO_THROW(DrawCalibrationGrid(picture, row.grid)) << row.what;
        EXPECT_EQ(!SamePicture(picture, PaperFrame()), row.changes) << row.what;
    }
    cv::Mat empty;
    // An empty picture has no pixels to draw on and must be accepted without an exception.
    EXPECT_NO_THROW(DrawCalibrationGrid(empty, CalibrationGrid{}));
}

class FrozenScreen : public ::testing::Test {
protected:
    // The checks sit in SetUp because a fatal assertion needs a void function, and because a
    // failure here keeps the test body from running on a screen that never froze.
    void SetUp() override {
        s.open();
        s.frames(3);
        ASSERT_TRUE(s.screen().frozen());
        ASSERT_EQ(s.camera->stops, 1);
    }
    // What the grid was drawn on: the surface shows it without the vertical flip.
    cv::Mat drawnPicture() { return Flipped(s.surface().picture); }
    // Sets the text only. The grid does not change until the button's handler reads the fields.
    void type(const std::string& field, const std::string& text) {
        s.screen().widget<TextInput>(field).text = text;
    }
    ContourScreen s{Frames(8, FiveMarkFrame())};
};

TEST_F(FrozenScreen, EmptyFieldsDrawATwoByTwoGridOfRadiusTwoAtTen) {
    // With all seven fields empty, every default applies at once: origin 10, 10, spacing 10, two
    // questions, two options, radius 2.
    ASSERT_TRUE(s.screen().tap("calibrateButton"));
    const cv::Mat drawn = drawnPicture();
    EXPECT_TRUE(SamePicture(drawn, Expected(s.screen().correctedPicture(),
                                            {{10, 10}, {10, 20}, {20, 10}, {20, 20}}, 2)));
    // cv::Mat::at takes the row first, so this is x 12, y 10: the right edge of the circle around
    // 10, 10 with radius 2.
    EXPECT_EQ(drawn.at<cv::Vec4b>(10, 12), kBlue);
    EXPECT_FALSE(SamePicture(s.screen().correctedPicture(), Flipped(drawn)))
        << "the corrected picture itself is not drawn on";
    // Further frames must not bring back a live picture over the grid.
    s.frames(10);
    EXPECT_TRUE(SamePicture(drawnPicture(), drawn)) << "the grid stays while frozen";
}

TEST_F(FrozenScreen, TypedValuesPlaceTheGridAndBadOnesFallBack) {
    type("inpx", "100");
    // Being a fraction, 200.5 shows the truncation on the screen too: the rows land at 200 and,
    // from 225.5, at 225.
    type("inpy", "200.5");
    type("x_aralik", "50");
    type("y_aralik", "25");
    type("soru", "3");
    type("secenek", "2");
    type("yuvarlak", "6");
    s.screen().press("clickXY");
    const cv::Mat corrected = s.screen().correctedPicture();
    EXPECT_TRUE(SamePicture(drawnPicture(), Expected(corrected, {{100, 200}, {100, 225}, {150, 200},
                                                                 {150, 225}, {200, 200}, {200, 225}}, 6)));

    type("inpy", "iki yüz");
    // -4 is a readable integer, so it does not fall back to 2 but is used and draws nothing. The
    // match with the corrected picture also shows that the earlier grid is gone: each press draws
    // on a fresh copy.
    type("yuvarlak", "-4");
    s.screen().press("clickXY");
    EXPECT_TRUE(SamePicture(drawnPicture(), corrected)) << "a negative radius draws nothing";

    type("yuvarlak", "");
    // The largest int: a loop that counts past it would overflow, and visiting every question
    // would take far too long with this tiny spacing.
    type("soru", "2147483647");
    type("secenek", "1");
    type("x_aralik", "0.0001");
    s.screen().press("clickXY");
    // The y origin still holds "iki yüz" from above, so the pair stays at 10, 10. With the radius
    // field emptied, the edge is again at x 12.
    EXPECT_EQ(drawnPicture().at<cv::Vec4b>(10, 12), kBlue) << "origin back at 10, 10";
}

TEST_F(FrozenScreen, TheFieldsAreReadInTheProcessNumberFormat) {
    // Tests run in the "C" locale, whose decimal mark is the point.
    type("inpx", "100,5");
    // This value is readable, yet it is dropped together with the bad x because the origin falls
    // back as a pair.
    type("inpy", "200");
    type("soru", "1");
    type("secenek", "1");
    s.screen().press("clickXY");
    EXPECT_TRUE(SamePicture(drawnPicture(), Expected(s.screen().correctedPicture(), {{10, 10}}, 2)))
        << "a comma makes no number here, so the origin falls back";
    type("inpx", "100.5");
    s.screen().press("clickXY");
    // Only x was typed again; the 200 left in the y field now counts, and 100.5 is cut to 100.
    EXPECT_TRUE(SamePicture(drawnPicture(), Expected(s.screen().correctedPicture(), {{100, 200}}, 2)));
}

TEST(CalibrationBeforeTheFreeze, DrawsNothingAndKeepsTheLivePicture) {
    // With these four-mark frames the screen has no corrected picture when the button is pressed,
    // so there is nothing to draw the grid on.
    ContourScreen s(Frames(4, FourMarkFrame()));
    optik_oku2& screen = s.open();
    screen.press("clickXY");
    // The press is answered with a log line, and the surface still shows the camera frame
    // unchanged.
    EXPECT_TRUE(s.host.log.contains("no corrected picture yet"));
    EXPECT_TRUE(SamePicture(s.surface().picture, FourMarkFrame()));
}

}  // namespace
}  // namespace zenvor::contour::testing
