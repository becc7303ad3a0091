/*
 * Runs the optikform scene in a headless host and checks the rows it builds, the taps on them and
 * the answer list kept in mydata. A fixture test calls Open, which puts the book and test number
 * into mydata and then starts the scene; it then taps buttons by path or presses handlers by name,
 * and reads rows and answers back. The answers live in mydata and not in the scene, so they can be
 * checked after the screen has changed. A change of screen is looked at only after one more frame
 * has run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "platform/headless/headless_host.h"
#include "results/answer_sheet/optik_source.h"
#include "state/mydata.h"
#include "state/settings.h"

namespace zenvor::testing {
namespace {

using answer_sheet::kMarked;
using answer_sheet::kUnmarked;
using answer_sheet::optikitem;
using answer_sheet::optikSource;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Contains E, so the rows of this test offer the E choice.
const std::string kTwenty = "ABCDEABCDEABCDEABCDE";

class AnswerSheet : public CatalogueFixture {
protected:
    AnswerSheet() {
        // mydata is shared state, so it is reset before each test; otherwise answers from an
        // earlier one could still be there.
        ResetMyData(Settings{});
        // The three keys cover the E choice: E throughout the pattern, no E at all, and a single E
        // at the end.
        MakePackaged({MakeTest("20", "9", "Sayılar", "Matematik 9", "Yirmi Soru", kTwenty),
                      MakeTest("3", "9", "Sayılar", "Matematik 9", "Üç Soru", "ABD"),
                      MakeTest("4", "9", "Sayılar", "Matematik 9", "Bir E", "ABCE")});
        answer_sheet::RegisterAnswerSheetScene(host.registry, [this](const Services&) {
            return DatabaseOptions{assets(), data(), {}};
        });
        // Plain scenes under the names the sheet's buttons lead to, so that a press has a screen
        // to open.
        for (const char* name : {"hesapla", "optikformders", "YgsOptikokuma", "ogretmen"})
            host.registry.add<Scene>(name);
    }

    optikSource& Open(const std::string& testNo) {
        // The choice has to be in mydata before the start, since the scene looks up its test while
        // it opens.
        mydata().secilenKitap = "Matematik 9";
        mydata().secilenTestNo = testNo;
        host.start("optikform");
        return Sheet();
    }
    // Looks the scene up on each call, so after a second Open the rows read are those of the new
    // scene.
    optikSource& Sheet() { return host.scene<optikSource>(); }
    const optikitem& Row(int i) { return Sheet().items().at(static_cast<std::size_t>(i)); }

    // A touch on choice `letter` of row `row`, as the row's own button delivers it.
    bool Tap(int row, char letter) {
        // D and E sit inside groups of their own that can be hidden, so their paths are longer:
        // row 1 with E is "gridLayout/1/cgE/btnE", with A just "gridLayout/1/btnA". The result is
        // false when the tap is not taken, as for a hidden E.
        const std::string group = letter == 'D' ? "cgD/" : letter == 'E' ? "cgE/" : "";
        return Sheet().tap("gridLayout/" + std::to_string(row) + "/" + group + "btn" + letter);
    }

    HeadlessHost host;
};

TEST_F(AnswerSheet, OneBlankRowPerLetterOfTheKey) {
    auto& sheet = Open("20");
    ASSERT_TRUE(mydata().test.has_value());
    EXPECT_EQ(mydata().test->cevaplar, kTwenty);
    EXPECT_EQ(sheet.kitap_adi->text, "Matematik 9");
    EXPECT_EQ(sheet.test_adi->text, "Yirmi Soru");
    // An unanswered question is one space, not an empty string.
    EXPECT_EQ(mydata().ogrDersCevaplar, std::vector<std::string>(20, " "));
    ASSERT_EQ(sheet.gridLayout->rowCount(), 20);
    for (int i = 0; i < 20; ++i) {
        const optikitem& row = Row(i);
        EXPECT_EQ(row.id, i);
        EXPECT_EQ(row.info->text, std::to_string(i + 1));
        EXPECT_EQ(row.marked(), ' ') << "row " << i;
        EXPECT_FALSE(row.kisacevapCG->shown()) << "row " << i;
        EXPECT_TRUE(row.cgD->shown()) << "row " << i;
    }
    // Odd question numbers (even indexes) are white; the others keep the template's colour.
    const answer_sheet::Colour templ = sheet.item->find<Picture>("background")->color;
    EXPECT_EQ(Row(0).background->color, kUnmarked);
    EXPECT_EQ(Row(1).background->color, templ);
    // If the template had the unmarked colour itself, the two checks above could not tell odd rows
    // from even ones.
    EXPECT_NE(templ, kUnmarked);
}

struct TapCase {
    const char* name;
    std::string taps;   // letters tapped in row 1, in order
    char gray;          // the one gray choice afterwards, ' ' for none
    const char* entry;  // answer list entry 1 afterwards
};

TEST_F(AnswerSheet, TapsMarkOneChoiceAndTappingItAgainClears) {
    const std::vector<TapCase> cases{
        {"one tap", "A", 'A', "A"},
        {"another choice replaces", "AB", 'B', "B"},
        {"the same twice clears", "AA", ' ', " "},
        {"cleared then marked", "AAC", 'C', "C"},
        {"E in a key with E", "DE", 'E', "E"},
    };
    for (const TapCase& c : cases) {
        // Opening again clears the list, so the taps of one case do not carry over into the next.
        Open("20");
        for (char letter : c.taps) ASSERT_TRUE(Tap(1, letter)) << c.name;
        EXPECT_EQ(Row(1).marked(), c.gray) << c.name;
        int grays = 0;
        // marked() gives a single letter, so the gray choices are counted to catch a second one
        // left behind, as when B is tapped after A.
        for (char letter : std::string("ABCDE")) grays += Row(1).choice(letter).color == kMarked;
        EXPECT_LE(grays, 1) << c.name;
        EXPECT_THAT(mydata().ogrDersCevaplar, ElementsAre(" ", c.entry, " ", " ", " ", " ", " ", " ", " ", " ",
                                                          " ", " ", " ", " ", " ", " ", " ", " ", " ", " "))
            << c.name;
        // A tap acts on its own row only.
        EXPECT_EQ(Row(0).marked(), ' ') << c.name;
        EXPECT_EQ(Row(2).marked(), ' ') << c.name;
    }
}

TEST_F(AnswerSheet, TheEChoiceIsOfferedInEveryRowOrInNone) {
    Open("3");  // "ABD": no E
    for (const optikitem& row : Sheet().items()) {
        EXPECT_FALSE(row.cgE->shown()) << row.id;
        EXPECT_TRUE(row.cgD->shown()) << row.id;
    }
    // The hidden choice must refuse the tap, and the entry must stay blank.
    EXPECT_FALSE(Tap(0, 'E'));
    EXPECT_EQ(mydata().ogrDersCevaplar[0], " ");

    Open("4");  // "ABCE": one E shows it in every row
    for (const optikitem& row : Sheet().items()) EXPECT_TRUE(row.cgE->shown()) << row.id;
    EXPECT_TRUE(Tap(0, 'E'));
    EXPECT_EQ(mydata().ogrDersCevaplar[0], "E");
}

TEST_F(AnswerSheet, OpeningAgainDiscardsTheEarlierAnswers) {
    Open("20");
    Tap(0, 'A');
    Tap(5, 'C');
    ASSERT_EQ(mydata().ogrDersCevaplar[5], "C");
    Open("20");
    EXPECT_THAT(mydata().ogrDersCevaplar, Each(" "));
    // Each also passes on an empty list, so the length is checked separately.
    EXPECT_EQ(mydata().ogrDersCevaplar.size(), 20u);
    EXPECT_EQ(Row(0).marked(), ' ');
    EXPECT_EQ(Row(5).marked(), ' ');
}

TEST_F(AnswerSheet, ContentIs425WideAndAsHighAsTheRows) {
    auto& sheet = Open("3");
    // The height below rests on these two values: three rows of 60 and two gaps of 10 make 3 * 60
    // + 2 * 10 = 200. Checking them first shows whether the layout or the sum has changed.
    ASSERT_EQ(sheet.gridLayout->cellHeight, 60);
    ASSERT_EQ(sheet.gridLayout->spacing, 10);
    EXPECT_EQ(sheet.scrollContent->place.w, 425);
    EXPECT_EQ(sheet.scrollContent->place.h, 200);
    EXPECT_EQ(sheet.scrollRect->contentHeight, 200);
}

TEST_F(AnswerSheet, ATestNotInTheCatalogueGivesTheNotFoundRecordAndNoRows) {
    auto& sheet = Open("999");
    ASSERT_TRUE(mydata().test.has_value());
    const zenvor::Test& t = *mydata().test;
    for (const std::string* field : {&t.test_no, &t.sinif, &t.unite_adi, &t.kitap_adi, &t.brans, &t.cevaplar})
        EXPECT_EQ(*field, "-1");
    // The record's key is "-1", which has two characters; it must not be read as a key, or two
    // rows would appear.
    EXPECT_THAT(mydata().ogrDersCevaplar, IsEmpty());
    EXPECT_EQ(sheet.gridLayout->rowCount(), 0);
    EXPECT_EQ(sheet.scrollContent->place.h, 0);
}

TEST_F(AnswerSheet, TheTemplateRowNeverActs) {
    auto& sheet = Open("3");
    EXPECT_FALSE(sheet.item->active);
    EXPECT_EQ(sheet.item->find<Label>("info")->text, "");
    // The template is inactive, so a tap on its button is refused and no answer is written.
    EXPECT_FALSE(sheet.tap("gridLayout/Item/btnA"));
    EXPECT_THAT(mydata().ogrDersCevaplar, Each(" "));
}

TEST_F(AnswerSheet, RemovingARowKeepsTheAnswerList) {
    auto& sheet = Open("3");
    Tap(1, 'B');
    // The handler is given a button inside row 1 and removes the row that holds it.
    sheet.press("OnRemoveItem", sheet.gridLayout->find("1/btnA"));
    EXPECT_EQ(sheet.gridLayout->rowCount(), 2);
    EXPECT_EQ(sheet.gridLayout->row(1), nullptr);
    EXPECT_THAT(mydata().ogrDersCevaplar, ElementsAre(" ", "B", " "));
    // The remaining rows are not renumbered: the last one is still reached as 2 and writes entry
    // 2, although only two rows are left.
    EXPECT_TRUE(Tap(2, 'A'));
    EXPECT_THAT(mydata().ogrDersCevaplar, ElementsAre(" ", "B", "A"));
}

struct ButtonCase {
    const char* handler;
    const char* opens;
};

TEST_F(AnswerSheet, ButtonsOpenTheirScreensAndLeaveTheAnswers) {
    for (const ButtonCase& c : {ButtonCase{"hesapla", "hesapla"}, ButtonCase{"gohome", "optikformders"},
                                ButtonCase{"goback", "YgsOptikokuma"}, ButtonCase{"AddNewElement", "ogretmen"}}) {
        Open("3");
        Tap(0, 'D');
        Sheet().press(c.handler);
        // The new scene is current only after a frame has run.
        host.runner().frames(1);
        EXPECT_EQ(host.engine().currentSceneName(), c.opens) << c.handler;
        // D was tapped in row 0 before the press, and the entry must survive each change of
        // screen.
        EXPECT_THAT(mydata().ogrDersCevaplar, ElementsAre("D", " ", " ")) << c.handler;
    }
}

// A build without the reading menu: "Geri" goes back to the test picker.
TEST(AnswerSheetBack, WithoutTheReadingMenuGeriLeadsToTheTestPicker) {
    // Uses no fixture, because the fixture registers YgsOptikokuma; here only "testler" is there
    // to go back to. The database options stay empty, as this test needs no rows.
    HeadlessHost host;
    ResetMyData(Settings{});
    answer_sheet::RegisterAnswerSheetScene(host.registry, [](const Services&) { return DatabaseOptions{}; });
    host.registry.add<Scene>("testler");
    host.start("optikform");
    host.engine().press("goback");
    host.runner().frames(1);
    EXPECT_EQ(host.engine().currentSceneName(), "testler");
}

TEST_F(AnswerSheet, TheCalculateButtonOfTheLayoutCallsHesapla) {
    auto& sheet = Open("3");
    // Goes through the button in the layout, while the test of all buttons presses handlers by
    // name and would not notice a button wired to the wrong one.
    EXPECT_TRUE(sheet.tap("btnHesapla"));
    host.runner().frames(1);
    EXPECT_EQ(host.engine().currentSceneName(), "hesapla");
}

}  // namespace
}  // namespace zenvor::testing
