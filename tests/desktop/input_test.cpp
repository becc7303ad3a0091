// Clicks, keys and typing on the scene view reach the scene's handlers as a phone's
// touches would.
#include <gtest/gtest.h>

#include <QTest>

#include "probe_scene.h"
#include "shell_fixture.h"

namespace zenvor::desktop::testing {
namespace {

// GoogleTest builds this fixture anew for each test, so handler counts, typed text and scroll
// positions do not carry over.
class ProbeShell : public ::testing::Test {
protected:
    ProbeShell() : fixture(ProbeRegistry(), Options(), "", ProbeAssets()) {
        fixture.shell->view().show();
        fixture.frames(1);
    }
    static ShellOptions Options() {
        ShellOptions o;
        o.firstScene = "probe";
        return o;
    }
    ProbeScene& scene() { return *fixture.shell->engine().currentScene<ProbeScene>(); }
    SceneView& view() { return fixture.shell->view(); }
    // The place is worked out at each call, so it follows the current layout and scroll position.
    // The result of find is dereferenced, so the name must exist in the scene.
    QPoint centre(const std::string& name) {
        return view().viewRect(*scene().widgets().find(name)).center().toPoint();
    }
    void click(const std::string& name) {
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centre(name));
    }
    // Indexing the map creates a missing entry as 0, so a handler that was never called reads as
    // 0, and so does a misspelt name.
    int calls(const std::string& handler) { return scene().calls[handler]; }

    ShellFixture fixture;
};

TEST_F(ProbeShell, AClickOnAButtonCallsItsHandlerOnce) {
    // Later lines dereference the scene, so the test stops here if it did not load and prints the
    // first log line as the reason.
    ASSERT_NE(fixture.shell->engine().currentScene<ProbeScene>(), nullptr)
        << (fixture.log.lines.empty() ? "" : fixture.log.lines.front().text);
    click("plain");
    EXPECT_EQ(calls("Plain"), 1);
    click("centred");  // placed by its centre
    EXPECT_EQ(calls("Centred"), 1);
}

TEST_F(ProbeShell, OnlyControlsThatTakeInputAnswerAndTheTopmostWins) {
    struct Case {
        const char* button;
        const char* handler;
        int expected;
    };
    // "over" is clicked twice because a case checks one handler: the first expects the upper
    // button to be called, the second expects the one beneath to get nothing.
    for (const Case& c : {Case{"hiddenButton", "Hidden", 0},  // group lets touches through
                          Case{"ghostButton", "Ghost", 1},    // transparent, still blocks
                          Case{"disabled", "Disabled", 0},    // not interactable
                          Case{"over", "Over", 1}, Case{"over", "Under", 0}}) {
        scene().calls.clear();
        click(c.button);
        EXPECT_EQ(calls(c.handler), c.expected) << c.button << " -> " << c.handler;
    }
}

TEST_F(ProbeShell, APressLetGoOutsideTheButtonCallsNothing) {
    // Press and release land on different buttons, so neither button has had a whole click and
    // both counts must stay 0.
    QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, centre("plain"));
    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, centre("centred"));
    EXPECT_EQ(calls("Plain"), 0);
    EXPECT_EQ(calls("Centred"), 0);
}

TEST_F(ProbeShell, EscapeIsTheBackKey) {
    QTest::keyClick(&view(), Qt::Key_Escape);
    EXPECT_EQ(calls("back"), 1);
}

TEST_F(ProbeShell, ScrolledRowsAreTouchedWhereTheyAreDrawnAndClippedOutside) {
    Widget& root = scene().widgets();
    auto& scroll = scene().widget<ScrollView>("scroll");
    // These points go straight to ControlAt in the layout's own units, without the mapping to
    // window pixels that click needs.
    const QPointF nearTop(540, 1050), belowView(540, 1610);
    EXPECT_EQ(ControlAt(root, nearTop), root.find("rows/0/rowButton"));
    scroll.position = 400;  // two rows of 200 scrolled away
    // 400 / 200 = 2, so row 2 now lies where row 0 was.
    EXPECT_EQ(ControlAt(root, nearTop), root.find("rows/2/rowButton"));
    EXPECT_NE(ControlAt(root, belowView), root.find("rows/3/rowButton"))
        << "a row below the scroll view's edge is not touchable";
    scroll.position = 5000;  // beyond the end: held at the last position
    // Row 4 under the same point means the rows moved by 4 x 200 = 800, not by 5000.
    EXPECT_EQ(ControlAt(root, nearTop), root.find("rows/4/rowButton"));
    // The click is aimed with viewRect and answered by the hit test, so it arrives only if both
    // hold the scroll at the same position.
    click("rows/4/rowButton");
    EXPECT_EQ(calls("Row"), 1);
}

TEST_F(ProbeShell, TypingIntoATextInputChangesItsTextAndCallsItsHandler) {
    click("name");
    ASSERT_TRUE(view().editing());
    // The editor is a child widget of the view, so the keys below are sent to it and not to the
    // view.
    QLineEdit* editor = view().findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Ay");
    // QTest types ASCII only; a Turkish letter comes as the key event's text.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ş"));
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
    QApplication::sendEvent(editor, &letter);
    QTest::keyClick(editor, 'e');
    EXPECT_EQ(scene().widget<TextInput>("name").text, "Ayşe");
    // The handler runs once for each letter: A, y, ş and e.
    EXPECT_EQ(calls("NameChanged"), 4);
    QTest::keyClick(editor, Qt::Key_Escape);  // ends typing, is no back key
    EXPECT_FALSE(view().editing());
    EXPECT_EQ(calls("back"), 0);
}

TEST_F(ProbeShell, ToggleFlipsAndSliderFollowsTheClick) {
    click("sound");
    EXPECT_TRUE(scene().widget<Toggle>("sound").isOn);
    EXPECT_EQ(calls("SoundChanged"), 1);
    click("volume");
    // The click lands on the slider's centre, so the middle of its range is expected; the
    // tolerance covers rounding to a whole pixel.
    EXPECT_NEAR(scene().widget<Slider>("volume").value, 5, 0.2);
    EXPECT_EQ(calls("VolumeChanged"), 1);
}

TEST_F(ProbeShell, AHandlerThatThrowsIsLoggedAndTheSceneStays) {
    Scene* before = fixture.shell->engine().currentScene();
    click("failing");
    // Gives the shell two more frames in which it could end the run; an exit code still at -1
    // shows that it did not.
    fixture.frames(2);
    EXPECT_EQ(fixture.exitCode, -1) << "the run ended";
    EXPECT_EQ(fixture.shell->engine().currentScene(), before);
    EXPECT_TRUE(fixture.log.contains("Engine: scene \"probe\": handler \"Fail\" failed: "
                                     "the probe failed on purpose"));
    click("plain");  // the screen still answers
    EXPECT_EQ(calls("Plain"), 1);
}

// The release falls on the new scene's button of the same name. calls() reads the new scene's
// counts, so 0 shows that a press begun in the old scene does not finish as a click in the new
// one.
TEST_F(ProbeShell, AControlHeldWhenItsSceneIsReplacedIsForgotten) {
    QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, centre("plain"));
    fixture.shell->engine().loadScene("probe");  // a fresh scene, the old one destroyed
    fixture.frames(1);
    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, centre("plain"));
    EXPECT_EQ(calls("Plain"), 0);
}

}  // namespace
}  // namespace zenvor::desktop::testing
