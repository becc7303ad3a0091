// Flows through the probe screen in a real (offscreen) window: steps act through the
// window's own mouse and key events; a failing step names its line and what the
// screen showed instead.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <QImage>

#include "zenvor/flow/flow_runner.h"
#include "probe_scene.h"
#include "scratch.h"
#include "shell_fixture.h"

namespace zenvor::desktop::testing {
namespace {

class FlowOnProbe : public ::testing::Test {
protected:
    FlowOnProbe() { Fresh(); }
    // A new window on the probe screen.
    void Fresh() {
        // The old window is destroyed before the next one is built. Assigning alone would
        // construct the new shell first, and two would be alive for a moment.
        fixture.reset();
        fixture = std::make_unique<ShellFixture>(ProbeRegistry(), Options(), "", ProbeAssets());
        fixture->shell->view().show();
        // Without this, text reported by an earlier flow could satisfy a search meant for the next
        // one.
        report.clear();
    }
    static ShellOptions Options() {
        ShellOptions o;
        o.firstScene = "probe";
        return o;
    }
    // Runs the flow to its end (or 20 s of frames); the exit code.
    int Run(const std::string& text) {
        flow::FlowRunOptions options;
        options.shots = Scratch() / "shots";
        options.name = "probe";
        // Lines are joined with nothing between them, so comparing the whole report with one line
        // also proves that nothing else was reported.
        options.report = [this](const std::string& line) { report += line; };
        flow::FlowRunner runner(*fixture->shell,
                                flow::ParseFlow(text, "probe.flow", Scratch(), [](std::string_view) {
                                    // Finds no variable at all, so a flow given to Run must not
                                    // use ${NAME}.
                                    return std::optional<std::string>();
                                }),
                                options);
        // Wall time is bounded here, not the frame count: with a pause of 2 ms a frame, 20 s is at
        // most about 10,000 frames. A flow still running then ends the loop, and the exit code is
        // whatever the fixture holds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!runner.finished() && std::chrono::steady_clock::now() < deadline) {
            fixture->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return fixture->exitCode;
    }
    // The pointer is not checked, so this may be called only while the probe scene is the current
    // one.
    ProbeScene& scene() { return *fixture->shell->engine().currentScene<ProbeScene>(); }

    std::unique_ptr<ShellFixture> fixture;
    std::string report;
};

TEST_F(FlowOnProbe, EveryStepActsThroughTheWindowAndTheFlowHolds) {
    ASSERT_EQ(Run("tapOn \"Düz\"\n"
                  "tapOn rows/4/rowButton\n"  // below the scroll view's edge: scrolled to first
                  "inputText name \"Ayşe Yılmaz\"\n"
                  "assertVisible \"Ayşe Yılmaz\"\n"
                  "assertNotVisible hiddenButton\n"
                  "assertVisible \"~çıktı\"\n"
                  "back\n"
                  "takeScreenshot probe-shot\n"),
              flow::kFlowHeld)
        << report;
    EXPECT_EQ(scene().calls["Plain"], 1);
    EXPECT_EQ(scene().calls["Row"], 1);
    // Row 4 starts below the scroll view's edge, so a position above 0 shows that the runner
    // scrolled to it before tapping.
    EXPECT_GT(scene().widget<ScrollView>("scroll").position, 0);
    EXPECT_EQ(scene().widget<TextInput>("name").text, "Ayşe Yılmaz");
    EXPECT_EQ(scene().calls["back"], 1);
    EXPECT_EQ(report, "flow probe: 8 steps held");
    // QImage is null for a file that is absent or cannot be decoded, so this checks both that the
    // shot was written and that it is a picture.
    EXPECT_FALSE(QImage(QString::fromStdString((Scratch() / "shots" / "probe-shot.png").string())).isNull());
}

TEST_F(FlowOnProbe, AFailingStepNamesItsLineAndWhatTheScreenShowed) {
    struct Case {
        const char* flow;
        const char* says;
    };
    // The time-out of 0.3 keeps each expected failure short. The last case fails inside a handler,
    // and the screen's own error must be reported.
    for (const Case& c : {Case{"tapOn \"Düz\"\nassertVisible \"Yok böyle\" 0.3\n",
                               "probe.flow:2: assertVisible \"Yok böyle\" 0.3\n  \"Yok böyle\" is not on the screen"},
                          Case{"assertNotVisible \"Düz\" 0.3\n", "\"Düz\" is still on the screen"},
                          Case{"tapOn hiddenButton 0.3\n", "\"hiddenButton\" is not on the screen"},
                          Case{"waitForScene menu 0.3\n", "the scene is \"probe\", not \"menu\""},
                          Case{"tapOn failing\nback\n", "the screen failed: Engine: scene \"probe\": handler \"Fail\""}}) {
        // Each case needs its own window, since the one before ended its run with a failure.
        Fresh();
        EXPECT_EQ(Run(c.flow), flow::kFlowFailed) << c.flow;
        EXPECT_NE(report.find(c.says), std::string::npos) << c.flow << "\n" << report;
        // Whatever the step was, the report must also list the texts that were on the screen.
        EXPECT_NE(report.find("the scene \"probe\" showed: \"Sınav çıktı: ğüşiöç\" \"Düz\""), std::string::npos)
            << report;
    }
}

}  // namespace
}  // namespace zenvor::desktop::testing
