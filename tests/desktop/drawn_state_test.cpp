// The view repaints when, and only when, something it draws has changed.
#include "platform/desktop/drawn_state.h"

#include <functional>

#include <gtest/gtest.h>

#include "platform/engine/widgets.h"
#include "probe_scene.h"
#include "shell_fixture.h"

namespace zenvor::desktop::testing {
namespace {

// A tree of every kind, a computed picture, and a transparent group.
struct Tree {
    // Each widget goes to its parent as a unique_ptr, and the typed reference that add returns is
    // kept as a raw pointer, so a row can reach its widget without a lookup by name.
    Tree() {
        label = &root.add(std::make_unique<Label>("label"));
        picture = &root.add(std::make_unique<Picture>("picture"));
        raw = &root.add(std::make_unique<RawPicture>("raw"));
        // 48 rows by 64 columns of four 8-bit channels. One row of the table below writes pixel
        // (3, 5), so the picture needs at least 4 rows and 6 columns.
        raw->picture = cv::Mat(48, 64, CV_8UC4, cv::Scalar(10, 20, 30, 255));
        button = &root.add(std::make_unique<Button>("button"));
        input = &root.add(std::make_unique<TextInput>("input"));
        slider = &root.add(std::make_unique<Slider>("slider"));
        toggle = &root.add(std::make_unique<Toggle>("toggle"));
        scroll = &root.add(std::make_unique<ScrollView>("scroll"));
        hidden = &root.add(std::make_unique<Group>("hidden"));
        hidden->hide();
        // The label itself is left switched on; only its parent keeps it from being drawn. Its
        // text must therefore not count, while setting the parent's opacity to 0.3 must.
        hiddenLabel = &hidden->add(std::make_unique<Label>("hiddenLabel"));
        off = &root.add(std::make_unique<Group>("off"));
        off->active = false;
        offLabel = &off->add(std::make_unique<Label>("offLabel"));
    }
    // Owns the widgets; the pointers below only borrow them and are valid as long as this Tree
    // lives.
    Group root{"root"};
    Label* label;
    Picture* picture;
    RawPicture* raw;
    Button* button;
    TextInput* input;
    Slider* slider;
    Toggle* toggle;
    ScrollView* scroll;
    Group* hidden;
    Label* hiddenLabel;
    Group* off;
    Label* offLabel;
};

TEST(DrawnState, EveryDrawnChangeCountsAndNothingElseDoes) {
    struct Row {
        const char* what;
        std::function<void(Tree&)> change;
        bool repaints;
    };
    // A row that expects a repaint must set a value other than the one a fresh tree holds, or
    // nothing changes and the row fails. Two rows form a pair: writing 99 over the 10 in place
    // keeps the buffer and must count, while clone() puts equal pixels in a new buffer and must
    // not. Comparing buffer addresses would get both wrong.
    const Row rows[] = {
        {"nothing", [](Tree&) {}, false},
        {"a label's text", [](Tree& t) { t.label->text = "Doğru:14"; }, true},
        {"a label's size", [](Tree& t) { t.label->fontSize = 41; }, true},
        {"a label's alignment", [](Tree& t) { t.label->align = "center"; }, true},
        {"a place", [](Tree& t) { t.button->place.x += 1; }, true},
        {"a pivot", [](Tree& t) { t.button->pivot.y = 0.5; }, true},
        {"a picture's image", [](Tree& t) { t.picture->image = "UI/dogru"; }, true},
        {"a picture's tint", [](Tree& t) { t.picture->color[3] = 0.5; }, true},
        {"a button's text", [](Tree& t) { t.button->text = "Gönder"; }, true},
        {"a button turned off", [](Tree& t) { t.button->interactable = false; }, true},
        {"a button's handler", [](Tree& t) { t.button->onPress = "other"; }, false},
        {"typed text", [](Tree& t) { t.input->text = "12"; }, true},
        {"a placeholder", [](Tree& t) { t.input->placeholder = "Ad"; }, true},
        {"a password field", [](Tree& t) { t.input->password = true; }, true},
        {"a slider's value", [](Tree& t) { t.slider->value = 0.5; }, true},
        {"a slider's range", [](Tree& t) { t.slider->max = 10; }, true},
        {"a toggle", [](Tree& t) { t.toggle->isOn = true; }, true},
        {"a toggle's text", [](Tree& t) { t.toggle->text = "Ses"; }, true},
        {"a scroll", [](Tree& t) { t.scroll->position = 30; }, true},
        {"a scroll's content", [](Tree& t) { t.scroll->contentHeight = 900; }, true},
        {"a group's opacity", [](Tree& t) { t.hidden->opacity = 0.3; }, true},
        {"a widget switched off", [](Tree& t) { t.label->active = false; }, true},
        {"a new child", [](Tree& t) { t.root.add(std::make_unique<Label>("new")); }, true},
        {"a preview's fit", [](Tree& t) { t.raw->viewHalfHeight = 240; }, true},
        {"pixels drawn into the same buffer", [](Tree& t) { t.raw->picture.at<cv::Vec4b>(3, 5)[0] = 99; }, true},
        {"a new picture with the same pixels", [](Tree& t) { t.raw->picture = t.raw->picture.clone(); }, false},
        {"a picture of another size", [](Tree& t) { t.raw->picture = cv::Mat(10, 10, CV_8UC4, cv::Scalar::all(0)); }, true},
        {"no picture", [](Tree& t) { t.raw->picture = cv::Mat(); }, true},
        {"inside a transparent group", [](Tree& t) { t.hiddenLabel->text = "görünmez"; }, false},
        {"inside a switched-off group", [](Tree& t) { t.offLabel->text = "kapalı"; }, false},
    };
    // Tree and DrawnState are built anew for each row, so one row's change cannot hide or cause
    // the next row's result.
    for (const Row& row : rows) {
        Tree tree;
        DrawnState drawn;
        ASSERT_TRUE(drawn.changed(tree.root, {}, 1)) << "the first frame is always drawn";
        // Guards the row: if the untouched tree already counted as changed, a true result after
        // the change would prove nothing. ASSERT leaves the whole test, so the remaining rows do
        // not run either.
        ASSERT_FALSE(drawn.changed(tree.root, {}, 1)) << row.what << ": a still tree";
        row.change(tree);
        EXPECT_EQ(drawn.changed(tree.root, {}, 1), row.repaints) << row.what;
        // changed() compares and also remembers what it was given, so asking again about the same
        // tree must give false, even after a change that counted.
        EXPECT_FALSE(drawn.changed(tree.root, {}, 1)) << row.what << ": drawn once, then still";
    }
}

TEST(DrawnState, AHeldOrEditedControlAndAnotherSceneCount) {
    Tree tree;
    DrawnState drawn;
    // Only sets the starting point. The first call is true whatever it is given, so without it the
    // next line would pass even if a pressed button were ignored.
    drawn.changed(tree.root, {}, 1);
    EXPECT_TRUE(drawn.changed(tree.root, {tree.button, nullptr}, 1)) << "pressed";
    EXPECT_FALSE(drawn.changed(tree.root, {tree.button, nullptr}, 1));
    // Two things differ from the call before: the button is no longer held and the input is being
    // edited. The tree itself stays untouched through the whole test.
    EXPECT_TRUE(drawn.changed(tree.root, {nullptr, tree.input}, 1)) << "released, editing";
    // The tree and the edited control are the same as in the last call; only the number goes from
    // 1 to 2, so it must count by itself.
    EXPECT_TRUE(drawn.changed(tree.root, {nullptr, tree.input}, 2)) << "another scene";
}

class StillShell : public ::testing::Test {
protected:
    static ShellOptions Options(bool everyFrame) {
        ShellOptions o;
        o.firstScene = "probe";
        o.repaintEveryFrame = everyFrame;
        return o;
    }
};

TEST_F(StillShell, AStillScreenIsPaintedOnceAndAChangeOnceMore) {
    ShellFixture f(ProbeRegistry(), Options(false), "", ProbeAssets());
    f.frames(60);
    SceneView& view = f.shell->view();
    EXPECT_LE(view.repaints(), 2u) << "a second of a still screen";
    // The count is taken after the screen has settled, so the check below measures the text change
    // alone, whether the start took one paint or two.
    const auto before = view.repaints();
    f.shell->engine().currentScene()->widget<Label>("title").text = "Yeni";
    f.frames(30);
    EXPECT_EQ(view.repaints(), before + 1);

    // The counterpart with repaintEveryFrame on: 60 frames give 60 repaints, which shows that the
    // counter follows real paints and that the low count above comes from skipping still frames.
    ShellFixture always(ProbeRegistry(), Options(true), "", ProbeAssets());
    always.frames(60);
    EXPECT_EQ(always.shell->view().repaints(), 60u);
}

}  // namespace
}  // namespace zenvor::desktop::testing
