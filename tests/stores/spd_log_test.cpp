/*
 * Sends info and error lines through the log and reads its file back as text, to see which lines
 * arrived and how their level is marked. The default path is checked without writing anything.
 */
#include "platform/stores/spd_log.h"

#include <gtest/gtest.h>

#include "stores/file_helpers.h"
#include "support/temp_dir.h"

namespace zenvor {
namespace {

TEST(SpdLog, WritesBothLevelsToItsFile) {
    test::TempDir dir;
    const auto file = dir / "logs" / "zenvor.log";
    {
        SpdLog log({file, false});
        log.info("Generated Unique ID: 1-2-3");
        log.error("Camera: no such file or folder: x");
    }
    // The block above has ended the log's life, so its lines must be in the file by now.
    const std::string text = test::readBytes(file);
    // Matches from the level to the line's end only, so whatever stands before the level is left
    // open.
    EXPECT_NE(text.find("[info] Generated Unique ID: 1-2-3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[error] Camera: no such file or folder: x\n"), std::string::npos) << text;
}

TEST(SpdLog, QuietKeepsOnlyErrors) {
    test::TempDir dir;
    const auto file = dir / "zenvor.log";
    {
        SpdLog log({file, true});
        log.info("chatter");
        log.error("trouble {} with braces");
    }
    const std::string text = test::readBytes(file);
    EXPECT_EQ(text.find("chatter"), std::string::npos);
    EXPECT_NE(text.find("trouble {} with braces"), std::string::npos) << "lines are not format strings";
}

TEST(SpdLog, DefaultFileIsInTheStateFolder) {
    // Only HOME is set, so the path has to fall back to .local/state under it.
    auto env = [](std::string_view n) -> std::optional<std::string> {
        if (n == "HOME") return "/home/u";
        return std::nullopt;
    };
    EXPECT_EQ(SpdLog::defaultFile(env), "/home/u/.local/state/zenvor/zenvor.log");
}

}  // namespace
}  // namespace zenvor
