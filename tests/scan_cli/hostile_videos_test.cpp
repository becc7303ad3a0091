// zenvor-scan fed video files that attack FFmpeg and OpenCV's video reading, beside
// a good video: each is that input's "not read" with a plain reason, found before a
// frame is decoded where the header tells; nothing of the libraries reaches the
// terminal; and the good video, under a name FFmpeg would take for an address, is read.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "form/video.h"
#include "scan/reader/layout.h"
#include "scan_cli/hostile_files.h"
#include "video_source.h"

namespace fs = std::filesystem;

namespace zenvor::cli {
namespace {

// Gives each test a directory of its own, a good video to derive broken ones from, and a way to
// run the tool and collect what it says.
class HostileVideos : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "zenvor-scan is not built";
        // Process id and test name together keep tests that run at the same time out of each
        // other's directories.
        dir_ = fs::temp_directory_path() /
               ("zenvor-hostile-videos-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a directory of this name may be left from an interrupted run.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Runs after a skipped SetUp too; dir_ is then still an empty path and nothing is removed.
    void TearDown() override { fs::remove_all(dir_); }

    // Returns the bytes rather than a path, so a test can cut, patch or damage copies of one
    // video. The file itself is deleted again, which leaves the directory to the test's own
    // inputs.
    hostile::Bytes goodVideo() {
        const auto filled = *form::FormFromText(scan::kLayouts[0], "ABCDEABCDEABCDEABCDE", "12345");
        form::VideoOptions options;
        options.seconds = 2;
        const fs::path p = dir_ / "made.avi";
        const auto made = form::WriteHandHeldVideo(p.string(), form::FormGeometryFor(form::Paper::A4), filled,
                                                   *form::PhotoSettingsForLevel("clean"), options, 5);
        // The exception ends the calling test as failed, before it could build its cases from a
        // video that was not written.
        if (!made.write.ok) throw std::runtime_error(made.write.error);
        hostile::Bytes bytes = hostile::ReadFile(p.string());
        fs::remove(p);
        return bytes;
    }

    // The tool's JSON lines by file name, its standard error and exit code.
    struct Run {
        // Keyed by file name without directory, so inputs of one run need distinct names; a
        // repeated name would keep only its last line.
        std::map<std::string, nlohmann::json> byFile;
        std::string err;
        int exitCode = -1;
    };
    // args reach the shell unquoted, so the names in them must hold no spaces or shell characters.
    Run run(const std::string& args) {
        // popen gives one pipe, which carries the JSON. Standard error goes to a file instead, so
        // that the two never mix, and is read after pclose, when the tool has finished writing.
        const fs::path errFile = dir_ / "stderr.txt";
        const std::string command = tool_.string() + " --json " + args + " 2>" + errFile.string();
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        std::array<char, 65536> buf{};
        while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
        const int status = ::pclose(pipe);
        Run r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Takes one JSON object per line, up to each newline; a line that is not JSON throws and
        // fails the test.
        for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
            nlohmann::json line = nlohmann::json::parse(out.substr(at, end - at));
            r.byFile[fs::path(line["input"].get<std::string>()).filename().string()] = line;
        }
        std::ifstream in(errFile);
        r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return r;
    }

    fs::path tool_ = fs::path(ZENVOR_BIN_DIR) / "zenvor-scan";
    fs::path dir_;
};

TEST_F(HostileVideos, EachIsReportedWithAPlainReasonAndTheGoodOneIsRead) {
    const hostile::Bytes good = goodVideo();
    const std::string playlist = "#EXTM3U\n#EXTINF:1,\nfile:///etc/passwd\n";
    // Keeps the 12 bytes that mark the file as an AVI. The rest is first sized to 4096 bytes, then
    // overwritten from byte 12; the count of 4096 is cut off at the end of the vector.
    hostile::Bytes afterHeader(good.begin(), good.begin() + 12);  // "RIFF", a length, "AVI "
    afterHeader.resize(4096, 0);
    afterHeader = hostile::Damaged(afterHeader, 12, 4096);
    const std::string tooLarge = "larger than the 200 megapixels this tool reads";
    const std::string notVideo = "not a video this tool reads";
    // The sizes fall on chosen sides of the limits: 20000 x 12000 is 240 megapixels, over the 200
    // allowed; 99999999999 does not fit in 32 bits; 16 x 16 x 1.5 is 384 bytes, one whole frame.
    // The AVI with 16000 x 16000 frames still gives its old size in the container, so it gets as
    // far as decoding and fails there.
    const struct {
        std::string file;
        hostile::Bytes bytes;
        std::string reason;  // in the input's reason
    } cases[] = {
        {"empty.mp4", {}, "empty file"},
        {"words.mp4", {'n', 'o', ' ', 'v', 'i', 'd', 'e', 'o', '\n'}, notVideo},
        {"playlist.mkv", hostile::Bytes(playlist.begin(), playlist.end()), notVideo},
        {"cut-short.avi", hostile::Bytes(good.begin(), good.begin() + 3000), "cannot open the video"},
        {"noise-after-header.avi", afterHeader, "cannot open the video"},
        {"unknown-codec.avi", hostile::WithFourcc(good, "MJPG", "ZZZZ"), "cannot open the video"},
        {"declares-20000x12000.y4m", hostile::Y4mDeclaring("W20000 H12000", 4096), tooLarge},
        {"declares-60000.y4m", hostile::Y4mDeclaring("W60000 H60000", 4096), tooLarge},
        {"declares-99999999999.y4m", hostile::Y4mDeclaring("W99999999999 H2", 4096), tooLarge},
        {"tiny-frames.y4m", hostile::Y4mDeclaring("W16 H16", 384), "too small to hold a form"},
        {"no-size.y4m", hostile::Y4mDeclaring("X1", 384), "gives no frame size"},
        {"frames-declare-16000.avi", hostile::WithJpegFramesDeclaring(good, 16000, 16000),
         "no frame of the video can be decoded"},
        {"damaged-middle.avi", hostile::Damaged(good, good.size() / 4, good.size() / 2), ""},
    };
    std::string args;
    for (const auto& c : cases) {
        hostile::Write((dir_ / c.file).string(), c.bytes);
        args += " " + (dir_ / c.file).string();
    }
    // FFmpeg would take the part before the colon for a protocol.
    hostile::Write((dir_ / "http:held.avi").string(), good);
    // The good video comes last, so its result also shows that the tool carries on past the
    // others.
    args += " " + (dir_ / "http:held.avi").string();

    const Run r = run(args);
    // One input that is not read is enough for exit code 1, even though the good video is read.
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_TRUE(r.byFile.contains("http:held.avi")) << r.err;
    EXPECT_TRUE(r.byFile.at("http:held.avi")["read"].get<bool>()) << r.byFile.at("http:held.avi");
    for (const auto& c : cases) {
        // at() would throw on a missing name; stopping here instead shows which file has no line
        // and what the tool printed.
        ASSERT_TRUE(r.byFile.contains(c.file)) << c.file << "\n" << r.err;
        const nlohmann::json& line = r.byFile.at(c.file);
        // Has to stop the test on failure: line is const, and operator[] on a const json requires
        // that the key, here "reason", exists.
        ASSERT_FALSE(line["read"].get<bool>()) << c.file;
        const std::string reason = line["reason"];
        EXPECT_FALSE(reason.empty()) << c.file;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.file << ": " << reason;
    }
    // Only the tool's own lines, each naming its input: no FFmpeg, OpenCV or GStreamer text.
    std::size_t at = 0;
    for (std::size_t end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = r.err.substr(at, end - at);
        // rfind with position 0 can match only at the start, so this checks the prefix.
        EXPECT_EQ(line.rfind("zenvor-scan: ", 0), 0u) << line;
        for (const char* libraryText : {"@ 0x", "OpenCV", "GStreamer", "[ERROR", "[ WARN"})
            EXPECT_EQ(line.find(libraryText), std::string::npos) << line;
    }
    // Zero frames in the warning shows that the file was opened and that decoding, not the header
    // check, turned it down.
    EXPECT_NE(r.err.find("frames-declare-16000.avi: warning: the video ends after 0 of the"), std::string::npos)
        << r.err;
}

TEST_F(HostileVideos, AnAbsentCameraIsNamedAtOnce) {
    // The name has no slash, so it is its own key in byFile. The test counts on the machine having
    // no /dev/video97.
    const Run r = run("camera:97");
    ASSERT_TRUE(r.byFile.contains("camera:97"));
    EXPECT_EQ(r.byFile.at("camera:97")["reason"], "no camera 97 on this machine (no /dev/video97)");
    EXPECT_EQ(r.exitCode, 1);
}

// The container sniffing on its own: every container the tool reads gets through, by
// its first bytes, whatever the file is named.
TEST(VideoFileRefusal, KnowsEachContainerByItsFirstBytes) {
    // Heads with zero bytes are built with an explicit length, as a plain literal would end at its
    // first zero. The MP4 literal is split after \x20 because the f of ftyp would be read as
    // another hex digit. AVI and WebP both begin with RIFF, so bytes 8 to 11 must decide; the
    // transport stream repeats its 0x47 after 188 bytes.
    const struct {
        const char* what;
        std::string head;
        bool refused;
    } cases[] = {
        {"AVI", std::string("RIFF\x10\0\0\0AVI LIST", 16), false},
        {"RIFF WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), true},
        {"MP4", std::string("\0\0\0\x20" "ftypisom", 12), false},
        {"QuickTime", std::string("\0\0\0\x08wide", 8), false},
        {"Matroska", "\x1A\x45\xDF\xA3\x01", false},
        {"MPEG program stream", std::string("\0\0\1\xBA\x44", 5), false},
        {"MPEG transport stream", std::string(1, '\x47') + std::string(187, '\0') + '\x47', false},
        {"Y4M", "YUV4MPEG2 W640 H480 F30:1\n", false},
        {"MJPEG", "\xFF\xD8\xFF\xE0", false},
        {"HLS playlist", "#EXTM3U\n", true},
        {"concat list", "ffconcat version 1.0\nfile /etc/passwd\n", true},
        {"PNG", "\x89PNG\r\n\x1A\n", true},
    };
    // A value is the reason for refusing; no value means the container gets through.
    for (const auto& c : cases)
        EXPECT_EQ(VideoFileRefusal(c.head, 1000).has_value(), c.refused) << c.what;
    EXPECT_EQ(VideoFileRefusal("", 0), "empty file");
}

}  // namespace
}  // namespace zenvor::cli
