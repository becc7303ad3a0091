/*
 * Checks the rule that a sheet reading is taken only when enough recent frames agree on it, and
 * the parsing of that rule from text such as "2/10". Frames are fed one by one to a
 * FrameAgreement, whose add gives back a reading once the count is reached within the window.
 */
#include "scan/reader/agreement.h"

#include <gtest/gtest.h>

namespace zenvor::scan {
namespace {

// A frame that read `answers` ("" : a frame that did not read).
SheetReading Frame(const std::string& answers, const std::string& number = "12345") {
    SheetReading r;
    if (answers.empty()) return r;
    r.read = true;
    r.code = "00000";
    r.answers.answers = answers;
    r.numberText = number;
    return r;
}

// The index of the frame whose reading is taken, or -1.
int TakenAt(const AgreementOptions& options, const std::vector<SheetReading>& frames) {
    // One new agreement per sequence, since it remembers earlier frames. The loop ends at the
    // first reading taken.
    FrameAgreement agreement(options);
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (agreement.add(frames[i])) return static_cast<int>(i);
    return -1;
}

TEST(FrameAgreement, TakesAReadingOnlyWhenEnoughNearbyFramesReadAlike) {
    struct Row {
        const char* name;
        AgreementOptions options;
        std::vector<SheetReading> frames;
        int taken;
    };
    // The options are the frames needed and the window, which includes the current frame. With {2,
    // 3}, AB at 0 and 3 fails because the window at 3 covers only 1 to 3.
    const Row rows[] = {
        {"one frame is enough with 1", {1, 1}, {Frame(""), Frame("AB")}, 1},
        {"two alike in a row", {2, 10}, {Frame("AB"), Frame("AB")}, 1},
        {"one odd frame between", {2, 10}, {Frame("AB"), Frame("AC"), Frame("AB")}, 2},
        {"the odd frame alone never wins", {2, 10}, {Frame("AC"), Frame("AB"), Frame("AB")}, 2},
        {"a different number is another reading", {2, 10},
         {Frame("AB", "12345"), Frame("AB", "12845"), Frame("AB", "12345")}, 2},
        {"frames that do not read count in the window", {2, 3},
         {Frame("AB"), Frame(""), Frame(""), Frame("AB")}, -1},
        {"within the window", {2, 3}, {Frame("AB"), Frame(""), Frame("AB")}, 2},
        {"three of five", {3, 5}, {Frame("AB"), Frame("AB"), Frame("AC"), Frame(""), Frame("AB")}, 4},
        {"nothing read", {2, 10}, {Frame(""), Frame("")}, -1},
    };
    for (const Row& row : rows) EXPECT_EQ(TakenAt(row.options, row.frames), row.taken) << row.name;
}

TEST(FrameAgreement, TheTakenReadingIsTheLatestFramesOwn) {
    FrameAgreement agreement({2, 10});
    SheetReading first = Frame("AB"), second = Frame("AB");
    // A different count of right answers doesn't stop two frames from agreeing; the 7 shows that
    // the second reading is the one returned.
    second.answers.dogru = 7;
    EXPECT_FALSE(agreement.add(first));
    const auto taken = agreement.add(second);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->answers.dogru, 7);
}

TEST(ParseAgreement, CountAndWindow) {
    struct Row { const char* text; bool ok; int frames, within; };
    // A lone count gets a window of 10, or of its own size when larger: "3" gives 3/10 and "12"
    // gives 12/12.
    const Row rows[] = {{"2/10", true, 2, 10}, {"1/1", true, 1, 1}, {"3", true, 3, 10},
                        {"12", true, 12, 12}, {"0/5", false, 0, 0}, {"3/2", false, 0, 0},
                        {"2/", false, 0, 0}, {"two", false, 0, 0}, {"2/10x", false, 0, 0}};
    for (const Row& row : rows) {
        const auto parsed = ParseAgreement(row.text);
        ASSERT_EQ(parsed.has_value(), row.ok) << row.text;
        if (parsed) {
            EXPECT_EQ(parsed->frames, row.frames) << row.text;
            EXPECT_EQ(parsed->within, row.within) << row.text;
        }
    }
}

}  // namespace
}  // namespace zenvor::scan
