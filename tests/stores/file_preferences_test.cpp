/*
 * Drives the preferences store through real files in a temporary folder and checks what a second
 * store reads back from the same path. In between, the tests damage the file, put other files
 * beside it, kill a writing process or block the folder, so the reopened store shows what reached
 * the disk and not what the first one held in memory. Errors are seen through the memory log
 * handed to the store.
 */
#include "platform/stores/file_preferences.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/fakes/memory_log.h"
#include "stores/file_helpers.h"
#include "support/temp_dir.h"

namespace zenvor {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

bool hasError(const MemoryLog& log) {
    for (const auto& l : log.lines)
        if (l.error) return true;
    return false;
}

TEST(FilePreferences, ValuesSurviveReopeningAndRemovalsToo) {
    TempDir dir;
    // Nothing in the test creates "sub", so the store has to make the folder itself.
    const auto file = dir / "sub" / "preferences.json";
    MemoryLog log;
    {
        FilePreferences p(file, log);
        EXPECT_FALSE(p.has("il"));
        p.set("il", "34");
        p.set("ilce", "1203");
        p.set("username", "ayşe");
        p.remove("ilce");
        p.flush();
    }
    FilePreferences again(file, log);
    EXPECT_EQ(again.get("il"), "34");
    EXPECT_EQ(again.get("username"), "ayşe");
    EXPECT_FALSE(again.has("ilce"));
    EXPECT_EQ(test::permissionBits(file), 0600u);
    EXPECT_FALSE(hasError(log));
}

TEST(FilePreferences, DefaultPathFollowsXdgConfigHome) {
    auto env = [](std::string_view n) -> std::optional<std::string> {
        if (n == "XDG_CONFIG_HOME") return "/cfg";
        if (n == "HOME") return "/home/u";
        return std::nullopt;
    };
    EXPECT_EQ(FilePreferences::defaultPath(env), "/cfg/zenvor/preferences.json");
    auto homeOnly = [](std::string_view n) -> std::optional<std::string> {
        if (n == "HOME") return "/home/u";
        // A relative XDG_CONFIG_HOME counts as unset, so the path falls back to .config under
        // HOME.
        if (n == "XDG_CONFIG_HOME") return "relative/ignored";
        return std::nullopt;
    };
    EXPECT_EQ(FilePreferences::defaultPath(homeOnly), "/home/u/.config/zenvor/preferences.json");
}

// A file that is not a JSON object of texts is never silently replaced: it is kept
// as .corrupt, byte for byte, when the next value is written.
TEST(FilePreferences, UnreadableFileIsKeptBeforeTheNextWrite) {
    // Cut-off JSON, an array, a number as a value and an empty file. The empty file counts as
    // damaged, unlike a missing one, which opens without an error.
    const std::vector<std::string> unreadable = {"{\"il\": \"3", "[\"il\", \"34\"]", "{\"il\": 34}", ""};
    for (size_t row = 0; row < unreadable.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        TempDir dir;
        const auto file = dir / "preferences.json";
        writeBytes(file, unreadable[row]);
        MemoryLog log;
        FilePreferences p(file, log);
        EXPECT_TRUE(hasError(log));
        EXPECT_FALSE(p.has("il"));
        EXPECT_EQ(readBytes(file), unreadable[row]) << "nothing is written before a change";

        // set writes at once: both files are read below while p is still open and no flush was
        // called.
        p.set("uid", "42");
        EXPECT_EQ(readBytes(dir / "preferences.json.corrupt"), unreadable[row]);
        FilePreferences reopened(file, log);
        EXPECT_EQ(reopened.get("uid"), "42");
    }
}

// With .corrupt already taken, the next damaged file is kept under .corrupt.2, so both survive.
TEST(FilePreferences, AnOlderKeptCopyIsNotReplaced) {
    TempDir dir;
    const auto file = dir / "preferences.json";
    writeBytes(dir / "preferences.json.corrupt", "first");
    writeBytes(file, "second");
    MemoryLog log;
    FilePreferences p(file, log);
    p.set("a", "b");
    EXPECT_EQ(readBytes(dir / "preferences.json.corrupt"), "first");
    EXPECT_EQ(readBytes(dir / "preferences.json.corrupt.2"), "second");
}

TEST(FilePreferences, HalfWrittenTemporaryFileLeavesOldValuesReadable) {
    TempDir dir;
    const auto file = dir / "preferences.json";
    MemoryLog log;
    { FilePreferences(file, log).set("il", "34"); }
    // What a crash in the middle of a write leaves behind.
    writeBytes(dir / ".preferences.json.tmp-Ab12Cd", "{\n  \"il\": \"0");

    // The leftover has a name of its own beside preferences.json, so opening reads the whole file,
    // logs no error and does not pick up the cut value "0".
    FilePreferences p(file, log);
    EXPECT_EQ(p.get("il"), "34");
    p.set("ilce", "5");
    EXPECT_EQ(FilePreferences(file, log).get("ilce"), "5");
    EXPECT_FALSE(hasError(log));
}

// A process killed at an arbitrary point of its writes leaves a whole file: the old
// values or a complete newer set, never a mix or a torn value.
TEST(FilePreferences, ProcessKilledWhileWritingLeavesAWholeFile) {
    TempDir dir;
    const auto file = dir / "preferences.json";
    // Old and new values differ in length, 1000 against 300000. The letter alone could not tell
    // them apart, since the child also writes 'o' in round 14.
    const std::string oldBig(1000, 'o');
    {
        NullLog quiet;
        FilePreferences p(file, quiet);
        p.set("il", "34");
        p.set("big", oldBig);
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NullLog quiet;
        FilePreferences p(file, quiet);
        std::string big(300000, 'x');
        // The loop has no exit, so the child never returns into the test runner; only SIGKILL ends
        // it.
        for (unsigned i = 0;; ++i) {
            // One letter fills the whole value in each round, so two different letters in the
            // value read back would mean a mix of two writes.
            std::fill(big.begin(), big.end(), static_cast<char>('a' + i % 26));
            p.set("big", big);
            // Sent after the first complete set. The parent blocks on this byte, so the kill
            // cannot come before the child has begun to write.
            if (i == 0) (void)!::write(ready[1], "x", 1);
        }
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    // Waiting for the child to end makes sure that nothing writes the file any more when it is
    // opened below.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    MemoryLog log;
    FilePreferences p(file, log);
    EXPECT_FALSE(hasError(log));
    EXPECT_EQ(p.get("il"), "34");
    auto big = p.get("big");
    ASSERT_TRUE(big);
    if (*big != oldBig) {
        ASSERT_EQ(big->size(), 300000u);
        EXPECT_EQ(big->find_first_not_of((*big)[0]), std::string::npos) << "a torn value";
    }
}

TEST(FilePreferences, FailedWriteIsLoggedAndRetriedByFlush) {
    TempDir dir;
    // A plain file takes the folder's place, so the store can neither create the folder nor write
    // into it.
    const auto blocker = dir / "blocker";
    writeBytes(blocker, "a file where a folder should be");
    MemoryLog log;
    FilePreferences p(blocker / "preferences.json", log);
    p.set("il", "34");
    EXPECT_EQ(p.get("il"), "34");
    EXPECT_TRUE(hasError(log));

    std::filesystem::remove(blocker);
    // With the blocker gone, flush can create a folder of that name and write the value that set
    // had to keep in memory.
    p.flush();
    EXPECT_EQ(FilePreferences(blocker / "preferences.json", log).get("il"), "34");
}

}  // namespace
}  // namespace zenvor
