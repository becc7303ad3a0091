// zenvor-scan --upload: its pieces, and the program itself against the reference server.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/net/curl_http_client.h"
#include "scan_screen/scan_fixture.h"
#include "server/harness.h"
#include "upload.h"

namespace zenvor::cli {
namespace {

namespace servertest = server::servertest;
using outbox::UploadReply;

// The lookup keeps its own copy of the map, so a temporary may be passed in. A name that is
// missing gives nullopt, while one set to an empty text gives that empty text; the two cases stay
// distinct for the caller.
EnvLookup Env(std::map<std::string, std::string> values) {
    return [values](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(CliUpload, TokenComesFromTheFlagThenTheEnvironmentThenTheStore) {
    // Counts how often the store is asked, to show that a token found earlier in the order leaves
    // it closed.
    int storeReads = 0;
    auto stored = [&]() -> std::optional<std::string> { ++storeReads; return "saklı"; };
    auto none = []() -> std::optional<std::string> { return std::nullopt; };
    EXPECT_EQ(ResolveToken("bayrak", Env({{"ZENVOR_TOKEN", "ortam"}}), stored), "bayrak");
    EXPECT_EQ(ResolveToken("", Env({{"ZENVOR_TOKEN", "ortam"}}), stored), "ortam");
    EXPECT_EQ(storeReads, 0);  // the protected store is not opened when it is not needed
    // A variable that is set but empty counts as missing, so the search goes on to the store.
    EXPECT_EQ(ResolveToken("", Env({{"ZENVOR_TOKEN", ""}}), stored), "saklı");
    // With no source left the result is an empty string, not an error.
    EXPECT_EQ(ResolveToken("", Env({}), none), "");
}

TEST(CliUpload, TheTokenReadFromStandardInputIsItsFirstLineWithoutBlanks) {
    // nullopt stands for input without a usable token, which is kept apart from an empty string.
    struct Row { const char* input; std::optional<std::string> token; };
    // The rows cover a last line without a line break, Windows line ends, blanks on both sides,
    // and a second line that must be ignored.
    const Row rows[] = {
        {"abc123\n", "abc123"}, {"  abc123 \r\n", "abc123"}, {"abc123", "abc123"},
        {"abc\ndef\n", "abc"},   {"", std::nullopt},        {"\n", std::nullopt},
        {"   \t\n", std::nullopt},
    };
    for (const Row& row : rows) {
        std::istringstream in(row.input);
        EXPECT_EQ(ReadToken(in), row.token) << '"' << row.input << '"';
    }
}

TEST(CliUpload, OutputLinesCarryTheServersAnswer) {
    const UploadReply stored{UploadReply::Outcome::Stored, "Sonucunuz kaydedildi."};
    const UploadReply refused{UploadReply::Outcome::Refused, "Oturum \"yok\""};
    // The upload object is added as the last member and the existing ones keep their order, so the
    // lines can be compared as plain text. Quotes in the server's message are escaped here.
    EXPECT_EQ(WithUploadJson(R"({"input":"a.png","read":true})", stored),
              R"({"input":"a.png","read":true,"upload":{"ok":true,"message":"Sonucunuz kaydedildi."}})");
    EXPECT_EQ(WithUploadJson(R"({"input":"a.png","read":true})", refused),
              R"({"input":"a.png","read":true,"upload":{"ok":false,"message":"Oturum \"yok\""}})");
    // In the text form the message is appended as it is, quotes included.
    EXPECT_EQ(WithUploadText("a.png: code 00000", stored),
              "a.png: code 00000, upload ok: Sonucunuz kaydedildi.");
    EXPECT_EQ(WithUploadText("a.png: code 00000", refused),
              "a.png: code 00000, upload failed: Oturum \"yok\"");
}

TEST(CliUpload, LookupAndUploadAgainstTheReferenceServer) {
    servertest::TestServer srv;
    srv.addFixture();
    // The session belongs to ayse, so uploads made with this token show up under her uid in the
    // store.
    const std::string token = srv.store.openSession(srv.ayse.id);
    const std::string url = "http://127.0.0.1:" + std::to_string(srv.port);
    CurlHttpClient http;

    const LookupReply found = LookUpTest(http, url, "ZNV-30-0001", token);
    // Stops the test here, as the checks on found.test mean nothing without a found test.
    ASSERT_EQ(found.outcome, LookupReply::Outcome::Found) << found.message;
    EXPECT_EQ(found.test.answers, servertest::key(30));
    EXPECT_EQ(found.test.type, 0);
    // An empty token is still sent, and the server's own refusal text comes back in the reply.
    EXPECT_EQ(LookUpTest(http, url, "ZNV-30-0001", "").message,
              "Oturumunuz geçersiz. Lütfen tekrar giriş yapınız.");

    // Filled by hand in place of reading a sheet: 2 right, 1 wrong and 27 empty make the 30
    // questions of ZNV-30-0001. The test has type 0, and the net stays 2, with nothing taken off
    // for the wrong answer.
    scan::SheetReading reading;
    reading.read = true;
    reading.answers.dogru = 2;
    reading.answers.yanlis = 1;
    reading.answers.bos = 27;
    reading.answers.net = 2;
    // 2 of 30 on a scale of 100 is 6.666..., which the server ends up holding as 6.67.
    reading.answers.puan = 20.0 / 3;
    // One character for each question: three marks and 27 blanks. The blanks at the end carry
    // meaning and must survive the upload.
    reading.answers.answers = "AB*" + std::string(27, ' ');
    reading.studentNo = "";
    const UploadReply reply = UploadReading(http, url, token, "ZNV-30-0001", reading);
    EXPECT_EQ(reply.outcome, UploadReply::Outcome::Stored);
    EXPECT_EQ(reply.message, "Sonucunuz kaydedildi.");
    auto list = srv.store.resultsFor(srv.ayse.uid);
    ASSERT_EQ(list.size(), 1u);
    // A sheet without a student number is stored under "0", not under an empty text.
    EXPECT_EQ(list[0].studentNo, "0");
    EXPECT_EQ(list[0].oc, reading.answers.answers);
    EXPECT_DOUBLE_EQ(list[0].puan, 6.67);
}

// Runs a command line; its standard output, and the exit code in `code`.
std::string RunCommand(const std::string& command, int& code) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    // When the command cannot be started, `code` keeps the value the caller gave it.
    if (pipe == nullptr) return out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    // The wait status is split up here; anything but a normal exit becomes -1, which no exit code
    // can equal.
    const int status = ::pclose(pipe);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Goes through the whole chain in one process run: look up the key, read the image, grade it,
// upload the result. The refused runs after it must leave the store as the first one left it.
TEST(CliUpload, TheProgramLooksUpReadsAndUploadsEachSheet) {
    const std::filesystem::path program = std::filesystem::path(ZENVOR_BIN_DIR) / "zenvor-scan";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "zenvor-scan is not built";

    servertest::TestServer srv;
    srv.addFixture();
    const std::string token = srv.store.openSession(srv.ayse.id);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zenvor-upload-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string key = servertest::key(20);
    // The blanks keep the text at 20 characters, one for each question, so it can be compared with
    // what the server stores.
    const std::string answers = key.substr(0, 18) + "  ";  // 18 right, 2 empty
    cv::Mat bgr;
    cv::cvtColor(scan::testing::SheetFrame("00000", answers, "54321"), bgr, cv::COLOR_RGBA2BGR);
    ASSERT_TRUE(cv::imwrite((dir / "sheet.png").string(), bgr));

    // Settings and data directories point into the test's own directory, so nothing of the local
    // user's is read or written. The timeout ends a hanging request after five seconds.
    const std::string env = "ZENVOR_SETTINGS=" + (dir / "none.json").string() +
                            " XDG_DATA_HOME=" + (dir / "data").string() +
                            " ZENVOR_HTTP_TIMEOUT_MS=5000 ";
    // Ends in a blank because the callers append further arguments directly.
    const std::string base = env + program.string() + " -j 1 --json --upload --qr ZNV-20-0001" +
                             " --server http://127.0.0.1:" + std::to_string(srv.port) + " ";
    int code = -1;
    // The token goes in through standard input, never on the command line.
    const auto piped = [&](const std::string& secret) { return "printf '%s\\n' " + secret + " | " + base + "--token - "; };
    // Error output is dropped, because the whole text is parsed as one JSON value below; one sheet
    // gives one line.
    const std::string out = RunCommand(piped(token) + (dir / "sheet.png").string() + " 2>/dev/null", code);
    EXPECT_EQ(code, 0) << out;
    const auto line = nlohmann::ordered_json::parse(out);
    EXPECT_EQ(line["read"], true);
    EXPECT_EQ(line["dogru"], 18);  // graded with the key the lookup gave
    EXPECT_EQ(line["upload"]["ok"], true);
    EXPECT_EQ(line["upload"]["message"], "Sonucunuz kaydedildi.");
    auto list = srv.store.resultsFor(srv.ayse.uid);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].studentNo, "54321");
    // The two empty answers arrive as blanks at the end, not cut off.
    EXPECT_EQ(list[0].oc, answers);

    // A token the server refuses stops before reading, with the server's message.
    const std::string refused = RunCommand(piped(std::string(64, '0')) + (dir / "sheet.png").string() + " 2>&1", code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(refused.find("Oturumunuz geçersiz."), std::string::npos) << refused;
    // Still the one result of the first run: the refused token added nothing.
    EXPECT_EQ(srv.store.resultsFor(srv.ayse.uid).size(), 1u);

    // A token written after the flag is refused before anything is sent, and not echoed.
    const std::string onTheLine = RunCommand(base + "--token " + token + " " + (dir / "sheet.png").string() + " 2>&1", code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(onTheLine.find("--token takes only \"-\""), std::string::npos) << onTheLine;
    // The message must not contain the token, since output may end up in logs.
    EXPECT_EQ(onTheLine.find(token), std::string::npos) << onTheLine;
    // /dev/null gives an input that ends at once, which is reported as a missing token and not
    // sent on as an empty one.
    const std::string nothingPiped = RunCommand(base + "--token - " + (dir / "sheet.png").string() + " 2>&1 </dev/null", code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(nothingPiped.find("no token on standard input"), std::string::npos) << nothingPiped;
    // Neither of the last two runs reached the point of uploading.
    EXPECT_EQ(srv.store.resultsFor(srv.ayse.uid).size(), 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zenvor::cli
