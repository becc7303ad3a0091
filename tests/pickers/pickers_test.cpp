/*
 * Walks the class, book, unit and test pickers over a small catalogue and checks what they show
 * and store. A tap on an entry writes the choice to the shared mydata() and opens the next screen,
 * whose query reads the choices made before it. A test may therefore start in the middle of the
 * walk by setting those fields first and calling Open second. After a direct tap on the back
 * button, the runner needs one frame before Current() names the new scene.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pickers/picker_fixture.h"

namespace zenvor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The unit "Sayılar" occurs in three books and the name "Deneme" twice in one unit, so neither a
// unit name nor a test name identifies a row by itself.
class Pickers : public PickerFixture {
protected:
    Pickers() {
        MakePackaged({
            MakeTest("11", "9", "Sayılar", "Matematik 9", "Deneme"),
            MakeTest("12", "9", "Sayılar", "Matematik 9", "Deneme", "ABCD"),
            MakeTest("13", "9", "Kümeler", "Matematik 9", "Kümeler 1"),
            MakeTest("21", "10", "Sayılar", "Türkçe'nin Kitabı", "Sözcük 1"),
            MakeTest("22", "10", "Sayılar", "Fizik 10", "Hareket 1"),
        });
    }
};

TEST_F(Pickers, WalkFromClassToTestStoringEachChoice) {
    Open("siniflar");
    EXPECT_THAT(mydata().siniflar, ElementsAre("9", "10"));
    EXPECT_THAT(Labels(), ElementsAre("9", "10"));
    ASSERT_TRUE(TapEntry(0));
    EXPECT_EQ(mydata().secilenSinif, "9");
    ASSERT_EQ(Current(), "kitaplar");

    EXPECT_THAT(Labels(), ElementsAre("Matematik 9"));
    ASSERT_TRUE(TapEntry(0));
    EXPECT_EQ(mydata().secilenKitap, "Matematik 9");
    ASSERT_EQ(Current(), "uniteler");

    EXPECT_THAT(mydata().uniteler, ElementsAre("Sayılar", "Kümeler"));  // by test name: "Deneme" < "Kümeler 1"
    ASSERT_TRUE(TapEntry(0));
    EXPECT_EQ(mydata().secilenUnite, "Sayılar");
    ASSERT_EQ(Current(), "testler");

    auto& tests = host.scene<pickers::testsScrollView>();
    EXPECT_EQ(tests.kitap_adi->text, "Matematik 9");
    // Two tests of one name are told apart by their place: the second stores its own number.
    EXPECT_THAT(Labels(), ElementsAre("Deneme", "Deneme"));
    ASSERT_TRUE(TapEntry(1));
    EXPECT_EQ(mydata().secilenTestNo, "12");
    EXPECT_EQ(Current(), "optikform");
}

// The apostrophe would end a quoted SQL text early if the name were pasted into a query. Finding
// the unit and then test 21 shows that the name gets through both later queries whole.
TEST_F(Pickers, ANameWithAnApostropheIsFoundLikeAnyOther) {
    mydata().secilenSinif = "10";
    Open("kitaplar");
    EXPECT_THAT(Labels(), ElementsAre("Fizik 10", "Türkçe'nin Kitabı"));
    ASSERT_TRUE(TapEntry(1));
    EXPECT_EQ(mydata().secilenKitap, "Türkçe'nin Kitabı");
    host.runner().frames(1);
    EXPECT_THAT(Labels(), ElementsAre("Sayılar"));
    TapEntry(0);
    EXPECT_THAT(Labels(), ElementsAre("Sözcük 1"));
    TapEntry(0);
    EXPECT_EQ(mydata().secilenTestNo, "21");
}

// Only the book and the unit are set. A query by unit alone would also return 11, 12 and 21, which
// sit in units of the same name.
TEST_F(Pickers, UnitsOfOneNameInTwoBooksNeverMix) {
    mydata().secilenKitap = "Fizik 10";
    mydata().secilenUnite = "Sayılar";
    Open("testler");
    ASSERT_EQ(mydata().testler.size(), 1u);
    EXPECT_EQ(mydata().testler[0].test_no, "22");
    EXPECT_THAT(Labels(), ElementsAre("Hareket 1"));
}

TEST_F(Pickers, AnEmptyResultShowsAnEmptyListThatOnlyBackLeaves) {
    mydata().secilenSinif = "12";
    // The stale entry must go even though the query finds nothing for class 12; otherwise the
    // previous class's books would stay in the list.
    mydata().kitaplar = {"left over"};
    auto& screen = Open("kitaplar");
    EXPECT_THAT(mydata().kitaplar, IsEmpty());
    EXPECT_EQ(screen.gridLayout->rowCount(), 0);
    EXPECT_EQ(screen.scrollRect->contentHeight, 0);
    EXPECT_FALSE(TapEntry(0));
    EXPECT_EQ(Current(), "kitaplar");
    EXPECT_TRUE(screen.tap("btnGeri"));
    host.runner().frames(1);
    EXPECT_EQ(Current(), "siniflar");
}

// Rows are filled from an inactive template. Its empty label shows that filling writes to the rows
// and not to the template itself.
TEST_F(Pickers, TheTemplateNeverFillsALabelNorTakesATap) {
    auto& screen = Open("siniflar");
    EXPECT_EQ(screen.item->name(), "Item");
    EXPECT_FALSE(screen.item->active);
    EXPECT_EQ(screen.item->find<Label>("testAdi")->text, "");
    EXPECT_FALSE(screen.tap("gridLayout/Item/btnItem"));
    EXPECT_EQ(Current(), "siniflar");
}

class ThreeBooks : public PickerFixture {
protected:
    ThreeBooks() { MakePackaged({MakeTest("1", "9", "U", "K1"), MakeTest("2", "9", "U", "K2"), MakeTest("3", "9", "U", "K3")}); }
};

TEST_F(ThreeBooks, ContentIs313WideAndAsHighAsTheRows) {
    mydata().secilenSinif = "9";
    auto& screen = Open("kitaplar");
    // The layout is changed after Open has filled the list once, so fillList must run again for
    // the content height to follow: 3 rows of 100 plus 2 gaps of 10 give 320.
    screen.gridLayout->cellHeight = 100;
    screen.gridLayout->spacing = 10;
    screen.fillList();  // the earlier rows go, three new ones come
    EXPECT_EQ(screen.gridLayout->rowCount(), 3);
    EXPECT_EQ(screen.scrollContent->place.w, 313);
    EXPECT_EQ(screen.scrollContent->place.h, 320);
    EXPECT_EQ(screen.scrollRect->contentHeight, 320);
    host.runner().frames(1);
    EXPECT_THAT(Labels(), ElementsAre("K1", "K2", "K3"));
}

struct BackCase {
    const char* scene;
    const char* leadsTo;
};

// Sorting as text would put "10" before "9". Only names that are numbers as a whole are sorted:
// "9A" goes behind 10, and the names that are not numbers keep their given order.
TEST(ClassOrder, NumbersByValueThenTheRestAsGiven) {
    struct Case {
        std::vector<std::string> given, shown;
    };
    const Case cases[] = {
        {{"10", "11", "12", "9"}, {"9", "10", "11", "12"}},
        {{"10", "12", "9", "Hazırlık'"}, {"9", "10", "12", "Hazırlık'"}},
        {{"Hazırlık", "8", "Mezun", "10"}, {"8", "10", "Hazırlık", "Mezun"}},
        {{"9A", "10", "9"}, {"9", "10", "9A"}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(pickers::InClassOrder(c.given), c.shown) << ::testing::PrintToString(c.given);
}

TEST_F(Pickers, BackLeadsToThePreviousScreen) {
    for (const BackCase& c : {BackCase{"siniflar", "menu"}, BackCase{"kitaplar", "siniflar"},
                              BackCase{"uniteler", "kitaplar"}, BackCase{"testler", "uniteler"}}) {
        // Opened directly, with no choice made on the way, so the way back can't depend on the
        // screens visited before.
        auto& screen = Open(c.scene);
        EXPECT_TRUE(screen.tap("btnGeri")) << c.scene;
        host.runner().frames(1);
        EXPECT_EQ(Current(), c.leadsTo) << c.scene;
    }
    // The back key leads where the back button does.
    for (const BackCase& c : {BackCase{"siniflar", "menu"}, BackCase{"kitaplar", "siniflar"},
                              BackCase{"uniteler", "kitaplar"}, BackCase{"testler", "uniteler"}}) {
        Open(c.scene);
        host.engine().backKey();
        host.runner().frames(1);
        EXPECT_EQ(Current(), c.leadsTo) << c.scene << " (back key)";
    }
}

// secilenSinif outlives the trip to the units, so the book query gives the same single row again.
// A count of 1 also shows that the rows were replaced, not added to.
TEST_F(Pickers, ComingBackRerunsTheQueryWithTheEarlierChoice) {
    mydata().secilenSinif = "9";
    Open("kitaplar");
    TapEntry(0);
    ASSERT_EQ(Current(), "uniteler");
    Screen().tap("btnGeri");
    host.runner().frames(1);
    ASSERT_EQ(Current(), "kitaplar");
    EXPECT_THAT(Labels(), ElementsAre("Matematik 9"));
    EXPECT_EQ(Screen().gridLayout->rowCount(), 1);
}

// Unlike the other two fixtures, this one makes no MakePackaged call.
class PickersWithoutCatalogue : public PickerFixture {};

TEST_F(PickersWithoutCatalogue, AnUnreadableCatalogueLeavesAWorkingEmptyList) {
    auto& screen = Open("siniflar");
    EXPECT_THAT(mydata().siniflar, IsEmpty());
    EXPECT_EQ(screen.gridLayout->rowCount(), 0);
    EXPECT_TRUE(screen.tap("btnGeri"));
    host.runner().frames(1);
    EXPECT_EQ(Current(), "menu");
}

}  // namespace
}  // namespace zenvor::testing
