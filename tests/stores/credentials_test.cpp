/*
 * Checks that credentials are kept apart from ordinary preferences and do not show up in clear
 * text in files or log lines. StoredPreferences sends token and password to a CredentialStore and
 * other keys to a plain store; openDefaultPreferences() chooses the stores from the environment.
 * The tests write known values, then search the files and the in-memory log for them, and reopen
 * the stores to see what really reached the disk. Each test that touches files works in its own
 * temporary folder.
 */
#include <gtest/gtest.h>

#include "platform/fakes/memory_log.h"
#include "platform/fakes/memory_preferences.h"
#include "platform/stores/encrypted_file_store.h"
#include "platform/stores/file_preferences.h"
#include "platform/stores/stored_preferences.h"
#include "stores/file_helpers.h"
#include "support/temp_dir.h"

namespace zenvor {
namespace {

using test::readBytes;
using test::TempDir;

// Unusual strings, so that finding one in a file or a log line means it leaked and is not a chance
// match.
const std::string kToken = "tok-7c1e9f0a4b";
const std::string kPassword = "Pa55-w0rd-9q";

bool logMentions(const MemoryLog& log, std::string_view text) { return log.contains(text); }

TEST(EncryptedFileStore, ValuesRoundTripAndNeverLieInClear) {
    TempDir dir;
    const auto data = dir / "credentials.sealed", key = dir / "credentials.key";
    MemoryLog log;
    {
        EncryptedFileStore store(data, key, log);
        EXPECT_TRUE(store.set("token", kToken));
        EXPECT_TRUE(store.set("password", kPassword));
    }
    // The first store is gone by now, so these values can only come from the two files.
    EncryptedFileStore reopened(data, key, log);
    EXPECT_EQ(reopened.get("token"), kToken);
    EXPECT_EQ(reopened.get("password"), kPassword);

    // The key file is searched too. Mode 0600 lets only the owner read and write either file.
    for (const auto& file : {data, key}) {
        SCOPED_TRACE(file.string());
        const std::string bytes = readBytes(file);
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.find(kToken), std::string::npos);
        EXPECT_EQ(bytes.find(kPassword), std::string::npos);
        EXPECT_EQ(bytes.find("token"), std::string::npos) << "even the key names are sealed";
        EXPECT_EQ(test::permissionBits(file), 0600u);
    }
    EXPECT_EQ(readBytes(key).size(), 32u);
    EXPECT_TRUE(log.lines.empty());
}

TEST(EncryptedFileStore, RemoveTakesTheValueOffDisk) {
    TempDir dir;
    MemoryLog log;
    EncryptedFileStore store(dir / "c.sealed", dir / "c.key", log);
    store.set("token", kToken);
    store.set("password", kPassword);
    EXPECT_TRUE(store.remove("token"));
    EXPECT_TRUE(store.remove("token")) << "removing an absent key is not a failure";
    // Opened while the first store is still alive, so set() and remove() must have written the
    // file at once and not on destruction.
    EncryptedFileStore reopened(dir / "c.sealed", dir / "c.key", log);
    EXPECT_FALSE(reopened.get("token"));
    EXPECT_EQ(reopened.get("password"), kPassword);
}

// Data that does not open with the key on disk (lost key, damaged file) is kept for
// inspection, not overwritten, and the store goes on with a fresh key.
TEST(EncryptedFileStore, DataThatDoesNotOpenIsKeptAndTheStoreStartsEmpty) {
    TempDir dir;
    const auto data = dir / "c.sealed", key = dir / "c.key";
    MemoryLog log;
    { EncryptedFileStore(data, key, log).set("token", kToken); }
    // Taken before the store is opened again, to show later that the file set aside holds exactly
    // these bytes.
    const std::string sealed = readBytes(data);
    std::filesystem::remove(key);

    EncryptedFileStore store(data, key, log);
    EXPECT_FALSE(store.get("token"));
    EXPECT_TRUE(log.contains("Credentials:"));
    EXPECT_TRUE(store.set("password", kPassword));
    // The old data moves to the same name with .corrupt added, which frees the original name for
    // data sealed with the new key. The line after it opens that new pair from disk.
    EXPECT_EQ(readBytes(dir / "c.sealed.corrupt"), sealed);
    EXPECT_EQ(EncryptedFileStore(data, key, log).get("password"), kPassword);
    EXPECT_FALSE(logMentions(log, kToken));
    EXPECT_FALSE(logMentions(log, kPassword));
}

TEST(EncryptedFileStore, TamperedDataIsRefused) {
    TempDir dir;
    const auto data = dir / "c.sealed", key = dir / "c.key";
    MemoryLog log;
    { EncryptedFileStore(data, key, log).set("token", kToken); }
    std::string bytes = readBytes(data);
    // Flips a single bit and keeps the length. That is enough for the whole file to be refused, so
    // get() gives no value instead of an altered one.
    bytes[bytes.size() - 1] ^= 0x01;
    test::writeBytes(data, bytes);
    EXPECT_FALSE(EncryptedFileStore(data, key, log).get("token"));
    EXPECT_TRUE(log.contains("does not open"));
}

// A credential store that refuses every change, to reach the failure paths.
class RefusingStore final : public CredentialStore {
public:
    std::optional<std::string> get(std::string_view) const override { return std::nullopt; }
    // Failure is told by returning false, without an exception, so the caller has to look at the
    // result to report it.
    bool set(std::string_view, std::string_view) override { return false; }
    bool remove(std::string_view) override { return false; }
};

TEST(StoredPreferences, CredentialsGoToProtectedStorageAndEverythingElseToThePlainStore) {
    TempDir dir;
    MemoryLog log;
    auto plain = std::make_unique<MemoryPreferences>();
    // Taken before the move below, which hands over ownership but leaves the object where it is.
    // The pointer is valid as long as prefs lives.
    MemoryPreferences* plainView = plain.get();
    StoredPreferences prefs(std::move(plain),
                            std::make_unique<EncryptedFileStore>(dir / "c.sealed", dir / "c.key", log), log);
    prefs.set("token", kToken);
    prefs.set("password", kPassword);
    prefs.set("username", "ayse");
    prefs.set("remember", "1");

    EXPECT_EQ(prefs.get("token"), kToken);
    EXPECT_EQ(prefs.get("password"), kPassword);
    EXPECT_EQ(prefs.get("username"), "ayse");
    // Comparing the whole map also shows that neither credential was written to the plain store as
    // well.
    EXPECT_EQ(plainView->values, (std::map<std::string, std::string>{{"remember", "1"}, {"username", "ayse"}}));

    prefs.remove("token");
    EXPECT_FALSE(prefs.has("token"));
    prefs.flush();
    EXPECT_EQ(plainView->flushes, 1);
}

TEST(StoredPreferences, NoLogLineEverCarriesACredentialValue) {
    MemoryLog log;
    StoredPreferences prefs(std::make_unique<MemoryPreferences>(), std::make_unique<RefusingStore>(), log);
    prefs.set("token", kToken);
    prefs.set("password", kPassword);
    prefs.remove("token");
    ASSERT_FALSE(log.lines.empty()) << "the refused writes are reported";
    // The key's name may be logged, so that a failure can be traced; its value may not.
    EXPECT_TRUE(log.contains("\"token\""));
    EXPECT_FALSE(log.contains(kToken));
    EXPECT_FALSE(log.contains(kPassword));

    // The same with the real stores, whose writes fail on a path that cannot be a folder.
    test::TempDir dir;
    // An ordinary file stands where a folder is needed, so nothing can be created beneath it.
    // Unlike removed permissions, this also stops a process running as root.
    test::writeBytes(dir / "blocker", "");
    MemoryLog realLog;
    StoredPreferences real(std::make_unique<FilePreferences>(dir / "blocker" / "p.json", realLog),
                           std::make_unique<EncryptedFileStore>(dir / "blocker" / "c.sealed",
                                                                dir / "blocker" / "c.key", realLog),
                           realLog);
    real.set("token", kToken);
    real.set("password", kPassword);
    EXPECT_FALSE(realLog.lines.empty());
    EXPECT_FALSE(realLog.contains(kToken));
    EXPECT_FALSE(realLog.contains(kPassword));
}

TEST(OpenDefaultPreferences, WithoutASecretServiceUsesFilesInTheConfigurationFolder) {
    TempDir dir;
    const std::string home = dir.path().string();
    // Holds home by reference, so home must outlive the lookup. Answering nothing for other names
    // hides the real session bus, which would otherwise let a Secret Service on the machine be
    // used.
    auto env = [&](std::string_view n) -> std::optional<std::string> {
        if (n == "HOME") return home;
        return std::nullopt;  // no session bus
    };
    MemoryLog log;
    {
        auto prefs = openDefaultPreferences(log, env);
        prefs->set("token", kToken);
        prefs->set("il", "34");
    }
    const auto folder = dir.path() / ".config" / "zenvor";
    EXPECT_TRUE(log.contains("encrypted file"));
    EXPECT_EQ(readBytes(folder / "preferences.json").find(kToken), std::string::npos);
    EXPECT_EQ(readBytes(folder / "credentials.sealed").find(kToken), std::string::npos);
    EXPECT_EQ(test::permissionBits(folder / "credentials.key"), 0600u);

    // The token comes back from the sealed file and "il" from the plain one, which shows that the
    // searches above looked at stores that really held the values.
    auto again = openDefaultPreferences(log, env);
    EXPECT_EQ(again->get("token"), kToken);
    EXPECT_EQ(again->get("il"), "34");
    EXPECT_FALSE(log.contains(kToken));
}

// The stronger choice where no Secret Service runs: nothing on disk, signed in for
// the run only.
TEST(OpenDefaultPreferences, RequiringTheSecretServiceNeverWritesTheSealedFile) {
    TempDir dir;
    const std::string home = dir.path().string();
    auto env = [&](std::string_view n) -> std::optional<std::string> {
        if (n == "HOME") return home;
        // Asks for the Secret Service while the lookup still offers no session bus, so the
        // required service cannot be reached.
        if (n == "ZENVOR_CREDENTIALS") return std::string("secret-service");
        return std::nullopt;  // no session bus
    };
    MemoryLog log;
    {
        auto prefs = openDefaultPreferences(log, env);
        prefs->set("token", kToken);
        // The token is still readable through the same object, because it is held in memory for
        // the run.
        EXPECT_EQ(prefs->get("token"), kToken);
    }
    const auto folder = dir.path() / ".config" / "zenvor";
    EXPECT_FALSE(std::filesystem::exists(folder / "credentials.sealed"));
    EXPECT_FALSE(std::filesystem::exists(folder / "credentials.key"));
    EXPECT_TRUE(log.contains("for this run only"));
    // A second opening stands for the next run: with no files written, the token is gone and the
    // user has to sign in again.
    EXPECT_FALSE(openDefaultPreferences(log, env)->get("token"));
}

}  // namespace
}  // namespace zenvor
