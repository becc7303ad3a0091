// Reading flows: every line checked before the run, ${NAME} from the environment,
// runFlow inlined with its own file and line for messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "flow/flow_script.h"
#include "scratch.h"

namespace zenvor::flow {
namespace {

// The map is moved into the returned function, so the lookup owns its values and stays valid after
// this call.
EnvLookup Env(std::map<std::string, std::string> values) {
    // The name is copied to a string because this map's find takes its own key type. An empty
    // optional means there is no such variable, which differs from a variable set to empty text.
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

// Relative names in a flow are resolved against /flows. The value of PASSWORD holds a space on
// purpose: it must stay one word although the flow writes ${PASSWORD} without quotes.
std::vector<Step> Parse(const std::string& text) {
    return ParseFlow(text, "road.flow", "/flows", Env({{"PASSWORD", "gizli 1"}, {"PORT", "8080"}}));
}

TEST(FlowScript, StepsWithTheirWordsTimeOutsAndLines) {
    const std::vector<Step> steps = Parse(
        "# a comment\n"
        "\n"
        "tapOn \"Optik Form\"\n"
        "  inputText password ${PASSWORD}   # typed\n"
        "waitFor \"Doğru : 12\" 30\n"
        "assertNotVisible \"say \\\"hi\\\"\"\n"
        "camera qr.png /tmp/sheet\n"
        "back\n"
        "waitForScene menu\n"
        "takeScreenshot home\n"
        "launchApp\n"
        "network off\n");
    // Twelve lines are read, but the comment and the blank line make no step.
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[0].kind, StepKind::TapOn);
    EXPECT_EQ(steps[0].target, "Optik Form");
    EXPECT_EQ(steps[0].line, 3);
    // A step written without a time-out gets a default that depends on its kind: the short one for
    // tapOn here, the long one for waitForScene below.
    EXPECT_EQ(steps[0].timeoutSeconds, kShortTimeout);
    EXPECT_EQ(steps[1].kind, StepKind::InputText);
    EXPECT_EQ(steps[1].text, "gizli 1");
    // Messages show the line as written: the secret stays a variable.
    EXPECT_EQ(steps[1].written, "inputText password ${PASSWORD}   # typed");
    EXPECT_EQ(steps[2].timeoutSeconds, 30);
    EXPECT_EQ(steps[3].target, "say \"hi\"");
    // The relative name is joined to the flow's folder, and the absolute path is kept as it is.
    EXPECT_EQ(steps[4].sources, (std::vector<std::string>{"/flows/qr.png", "/tmp/sheet"}));
    EXPECT_EQ(steps[5].kind, StepKind::Back);
    EXPECT_EQ(steps[6].timeoutSeconds, kLongTimeout);
    EXPECT_EQ(steps[7].target, "home");
    EXPECT_EQ(steps[8].kind, StepKind::LaunchApp);
    EXPECT_EQ(steps[9].kind, StepKind::Network);
    EXPECT_EQ(steps[9].target, "off");
}

TEST(FlowScript, ALineThatIsNoStepIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{"tapOn", "road.flow:1: tapOn takes 1 words"},
                          Case{"back\nswipe left", "road.flow:2: unknown step \"swipe\""},
                          Case{"tapOn \"Geri", "road.flow:1: unclosed quote"},
                          Case{"waitFor x soon", "road.flow:1: \"soon\" is no time-out in seconds"},
                          Case{"waitFor x -3", "road.flow:1: \"-3\" is no time-out in seconds"},
                          Case{"back now", "road.flow:1: back takes 0 words"},
                          Case{"inputText user ${NOBODY}", "road.flow:1: the environment has no NOBODY"},
                          Case{"tapOn ${PORT", "road.flow:1: unclosed ${"},
                          Case{"camera", "road.flow:1: camera takes one file or folder or more"},
                          Case{"network down", "road.flow:1: network takes on or off, not \"down\""},
                          Case{"runFlow missing.flow", "road.flow:1: cannot read /flows/missing.flow"}}) {
        // Reaching ADD_FAILURE means the text was accepted. Only FlowSyntaxError is caught, so an
        // exception of another type fails the test as well.
        try {
            Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const FlowSyntaxError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << " -> " << e.what();
        }
    }
}

TEST(FlowScript, RunFlowInlinesTheOtherFileAndAFlowThatRunsItselfIsRefused) {
    const std::filesystem::path dir = desktop::testing::Scratch() / "flows";
    std::filesystem::create_directories(dir / "common");
    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before ReadFlow opens it.
    std::ofstream(dir / "common" / "start.flow") << "waitForScene iller\ntapOn Adana\n";
    std::ofstream(dir / "road.flow") << "runFlow common/start.flow\ntakeScreenshot menu\n";
    std::ofstream(dir / "loop.flow") << "runFlow loop.flow\n";
    const std::vector<Step> steps = ReadFlow(dir / "road.flow", Env({}));
    // Two steps come from start.flow and one from road.flow; runFlow itself leaves no step behind.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].target, "Adana");
    EXPECT_EQ(steps[1].file, (dir / "common" / "start.flow").string());
    // The line is counted within the inlined file, so it belongs together with the file name
    // checked above.
    EXPECT_EQ(steps[1].line, 2);
    EXPECT_EQ(steps[2].file, (dir / "road.flow").string());
    // The loop must be refused while reading; following it would never end.
    EXPECT_THROW(ReadFlow(dir / "loop.flow", Env({})), FlowSyntaxError);
}

}  // namespace
}  // namespace zenvor::flow
