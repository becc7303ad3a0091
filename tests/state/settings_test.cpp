/*
 * Checks how settings are put together from built-in defaults, a JSON file and environment
 * variables, each source overriding the one before it. The environment is passed in as a lookup
 * function and the file lives in a temporary folder, so the real environment and the user's own
 * settings play no part. A value that cannot be used is logged and skipped, which leaves the one
 * from the earlier source in force.
 */
#include "state/settings.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "platform/fakes/memory_log.h"

namespace zenvor {
namespace {

EnvLookup envOf(std::map<std::string, std::string> vars) {
    // The map is captured by value, because the returned lookup outlives the parameter.
    return [vars](std::string_view n) -> std::optional<std::string> {
        auto it = vars.find(std::string(n));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the six X characters in place, so it needs a writable string, and dir
        // is taken from it only afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "zenvor-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // Only the path is set; the file does not exist until a test calls write().
        file = dir / "settings.json";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // loadSettings() reads it.
    void write(const std::string& text) { std::ofstream(file) << text; }
    std::filesystem::path dir, file;
    MemoryLog log;
};

TEST_F(SettingsFile, MissingFileAndNoEnvironmentGiveTheDefaults) {
    const Settings s = loadSettings(envOf({{"ZENVOR_SETTINGS", file.string()}}), log);
    EXPECT_EQ(s.mainUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(s.reportUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(s.scoreUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(s.studentUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(s.institutionCode, "12345");
    EXPECT_EQ(s.appKey, "com.zenvor.vendramoli");
    EXPECT_EQ(s.camera, "0");
    EXPECT_EQ(s.httpConnectTimeoutMs, 5000);
    EXPECT_EQ(s.httpTimeoutMs, 15000);
    EXPECT_TRUE(s.misreadGuard);
    // A missing file is a normal case and is not logged, unlike one that does not parse.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SettingsFile, FileThenEnvironment) {
    write(R"({"mainUrl": "https://main.example/", "reportUrl": "https://report.example",
              "institutionCode": "67890", "httpTimeoutMs": 20000, "misreadGuard": false,
              "camera": "/videos/a.avi"})");
    const Settings s = loadSettings(
        envOf({{"ZENVOR_SETTINGS", file.string()},
               {"ZENVOR_REPORT_URL", "http://127.0.0.2:9000//"},
               {"ZENVOR_CAMERA", "2"},
               {"ZENVOR_HTTP_CONNECT_TIMEOUT_MS", "750"},
               {"ZENVOR_MISREAD_GUARD", "1"}}),
        log);
    EXPECT_EQ(s.mainUrl, "https://main.example") << "base addresses lose trailing slashes";
    EXPECT_EQ(s.reportUrl, "http://127.0.0.2:9000");
    EXPECT_EQ(s.institutionCode, "67890");
    EXPECT_EQ(s.camera, "2");
    EXPECT_EQ(s.httpTimeoutMs, 20000);
    EXPECT_EQ(s.httpConnectTimeoutMs, 750);
    // The file says false, so true shows that the environment's "1" won.
    EXPECT_TRUE(s.misreadGuard);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SettingsFile, BadValuesAreLoggedAndIgnored) {
    write(R"({"mainUrl": 8080, "httpTimeoutMs": "fast", "scoreUrl": "http://score.example"})");
    const Settings s = loadSettings(envOf({{"ZENVOR_SETTINGS", file.string()},
                                           {"ZENVOR_HTTP_CONNECT_TIMEOUT_MS", "12ms"},
                                           {"ZENVOR_HTTP_TIMEOUT_MS", "-1"},
                                           {"ZENVOR_MISREAD_GUARD", "maybe"}}),
                                    log);
    EXPECT_EQ(s.mainUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(s.scoreUrl, "http://score.example");
    // Refused twice: "fast" from the file, then "-1" from the environment, so the default 15000
    // remains. Likewise "12ms" is not read as 12.
    EXPECT_EQ(s.httpTimeoutMs, 15000);
    EXPECT_EQ(s.httpConnectTimeoutMs, 5000);
    EXPECT_TRUE(s.misreadGuard);
    // Two lines come from the file (mainUrl, httpTimeoutMs) and three from the environment. The
    // valid scoreUrl beside them is still used.
    EXPECT_EQ(log.lines.size(), 5u);
    EXPECT_TRUE(log.contains("\"mainUrl\""));
    EXPECT_TRUE(log.contains("ZENVOR_MISREAD_GUARD"));
}

TEST_F(SettingsFile, UnparseableFileGivesDefaultsButEnvironmentStillApplies) {
    write("{ not json");
    const Settings s = loadSettings(
        envOf({{"ZENVOR_SETTINGS", file.string()}, {"ZENVOR_INSTITUTION", "11111"}}), log);
    EXPECT_EQ(s.institutionCode, "11111");
    EXPECT_EQ(s.mainUrl, "http://127.0.0.1:8080");
    EXPECT_TRUE(log.contains("not a JSON object"));
}

TEST(SettingsPath, FromTheEnvironmentOrTheConfigurationFolder) {
    EXPECT_EQ(settingsPath(envOf({{"ZENVOR_SETTINGS", "/etc/z.json"}, {"HOME", "/home/u"}})), "/etc/z.json");
    EXPECT_EQ(settingsPath(envOf({{"HOME", "/home/u"}})), "/home/u/.config/zenvor/settings.json");
    EXPECT_EQ(settingsPath(envOf({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/x"}})), "/x/zenvor/settings.json");
}

}  // namespace
}  // namespace zenvor
