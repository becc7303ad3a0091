// What the store keeps, and the demo seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "harness.h"
#include "seed.h"

namespace zenvor::server::servertest {
namespace {

// Checks what the store keeps, hides and refuses, and when seedDemo fills a database or leaves it
// alone. Tests that need no file take a fresh database from testDatabase(); those that reopen the
// store or read its bytes use TempFile, which clears its path both before and after use. TempFile
// is declared ahead of the stores that open it, so it is destroyed after them. The stores run on a
// FixedClock and the minimum password cost.
class TempFile {
public:
    TempFile() {
        path = (std::filesystem::temp_directory_path() /
                ("zenvor-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++) + ".db"))
                   .string();
        std::filesystem::remove(path);
    }
    ~TempFile() { std::filesystem::remove(path); }
    // Reads the whole file unchanged in binary mode. A file that cannot be opened gives an empty
    // string, so look for something known to be there before relying on a text being absent.
    std::string bytes() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string path;

private:
    // One count for all objects in the process, so two files in one run get different paths.
    static int& counter() {
        static int n = 0;
        return n;
    }
};

TEST(ServerSeed, FillsAnEmptyDatabaseWithEveryLayoutAndAccountsThatSignIn) {
    FixedClock clock{fixtureTime()};
    Store store({testDatabase(), PasswordCost::minimum()}, clock);
    auto demo = seedDemo(store);
    ASSERT_TRUE(demo);

    std::vector<std::size_t> layouts;
    for (const zenvor::server::Test& t : store.tests()) {
        // The seed holds four tests, but only three carry a QR code; the fourth is left out of the
        // layouts.
        if (t.qrCode.empty()) continue;
        layouts.push_back(t.cevaplar.size());
        EXPECT_TRUE(t.type == 0 || t.type == 4) << t.qrCode;
        // The code follows from the number of answers: 20 answers expect "ZNV-20-0001".
        EXPECT_EQ(t.qrCode, "ZNV-" + std::to_string(t.cevaplar.size()) + "-0001");
    }
    // Compares the order too, so store.tests() has to return the tests with codes from 20 answers
    // up to 40.
    EXPECT_EQ(layouts, (std::vector<std::size_t>{20, 30, 40}));
    EXPECT_FALSE(store.catalogueDate().empty());
    for (const DemoAccount& a : demo->accounts) {
        EXPECT_TRUE(store.signIn(a.username, a.password)) << a.username;
        EXPECT_FALSE(store.signIn(a.username, a.password + "x")) << a.username;
        if (!a.studentCode.empty()) {
            EXPECT_EQ(store.userForStudentCode(a.studentCode)->uid, a.uid);
        }
    }
    EXPECT_GT(demo->results, 0u);
    EXPECT_FALSE(store.ranking("101", "34", "1").genelKatilim == 0);
}

// A user id names the user's results in requests without a sign-in, so a new one
// is long, random and never repeats.
TEST(ServerStore, NewUserIdsCannotBeGuessed) {
    FixedClock clock{fixtureTime()};
    Store store({testDatabase(), PasswordCost::minimum()}, clock);
    // The empty fourth field leaves the uid to the store; other tests give one, such as "2001".
    User a = store.addUser({"a", "sifre-a", "A", "", "34", "1", ""});
    User b = store.addUser({"b", "sifre-b", "B", "", "34", "1", ""});
    for (const User& u : {a, b}) {
        EXPECT_EQ(u.uid.size(), 32u) << u.username;
        EXPECT_EQ(u.uid.find_first_not_of("0123456789abcdef"), std::string::npos) << u.username;
    }
    EXPECT_NE(a.uid, b.uid);
}

TEST(ServerSeed, LeavesADatabaseThatHoldsAnythingAlone) {
    FixedClock clock{fixtureTime()};
    Store seeded({testDatabase(), PasswordCost::minimum()}, clock);
    ASSERT_TRUE(seedDemo(seeded));
    // Taken before the second call, so a seed that reports refusal but still adds tests would be
    // noticed.
    auto tests = seeded.tests().size();
    EXPECT_FALSE(seedDemo(seeded));
    EXPECT_EQ(seeded.tests().size(), tests);

    // A single user is enough to stop the seed, and the empty test list shows that it added no
    // tests before refusing.
    Store oneUser({testDatabase(), PasswordCost::minimum()}, clock);
    oneUser.addUser({"tek", "sifre", "Tek", "9", "0", "0", ""});
    EXPECT_FALSE(seedDemo(oneUser));
    EXPECT_TRUE(oneUser.tests().empty());

    // A lone result counts as well, though neither a user nor a test was added with it.
    Store oneResult({testDatabase(), PasswordCost::minimum()}, clock);
    oneResult.addResult({"cihaz", std::nullopt, "1", "", "", 1, 0, 0, 1, 100, "A", "0", "0"});
    EXPECT_FALSE(seedDemo(oneResult));
}

TEST(ServerSeed, KeepsDataAcrossReopeningTheFile) {
    TempFile file;
    FixedClock clock{fixtureTime()};
    {
        // The inner block closes this store before the file is opened again, so the second store
        // can only know what was written to it.
        Store store({file.path, PasswordCost::minimum()}, clock);
        ASSERT_TRUE(seedDemo(store));
    }
    Store reopened({file.path, PasswordCost::minimum()}, clock);
    EXPECT_FALSE(seedDemo(reopened));
    EXPECT_EQ(reopened.tests().size(), 4u);
}

TEST(ServerSecrets, PasswordsTokensAndCodesAreNotInTheFile) {
    TempFile file;
    FixedClock clock{fixtureTime()};
    std::string token;
    {
        Store store({file.path, PasswordCost::minimum()}, clock);
        User u = store.addUser({"ayse", "gizli-parola-42", "Ayşe", "2001", "34", "5", "OGRKOD-77"});
        token = store.openSession(u.id);
        EXPECT_EQ(store.userForToken(token)->id, u.id);
    }
    std::string bytes = file.bytes();
    ASSERT_NE(bytes.find("ayse"), std::string::npos);  // the file is readable as it is
    EXPECT_EQ(bytes.find("gizli-parola-42"), std::string::npos);
    EXPECT_EQ(bytes.find("OGRKOD-77"), std::string::npos);
    EXPECT_EQ(bytes.find(token), std::string::npos);
    // The prefix of an encoded Argon2id hash: the password is stored as a hash, not merely
    // missing.
    EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

TEST(ServerSecrets, NamesAndUidsAreUnique) {
    FixedClock clock{fixtureTime()};
    Store store({testDatabase(), PasswordCost::minimum()}, clock);
    store.addUser({"ayse", "p", "Ayşe", "2001", "0", "0", ""});
    // Each refused call repeats one value only, first the name with a new uid, then the uid with a
    // new name, so either rule is tested alone.
    EXPECT_THROW(store.addUser({"ayse", "q", "Başka", "2002", "0", "0", ""}), std::invalid_argument);
    EXPECT_THROW(store.addUser({"baska", "q", "Başka", "2001", "0", "0", ""}), std::invalid_argument);
}

}  // namespace
}  // namespace zenvor::server::servertest
