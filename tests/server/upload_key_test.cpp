// An upload resent under the same "upload_id" (its reply was lost) is stored once.
#include <gtest/gtest.h>

#include "harness.h"

namespace zenvor::server::servertest {
namespace {

// Posts one fixed exam result again and again, changing only the session token and the upload key,
// and then counts what the store holds for the user. Replies are arrays read by position, and the
// first entry tells whether the upload was accepted. The count matters as much as the reply, since
// a repeat has to look like a success.
constexpr const char* kApi = "/controller/soru_havuzu/api.php";

class ServerUploadKey : public ::testing::Test {
protected:
    void SetUp() override {
        srv.addFixture();
        token = srv.store.openSession(srv.ayse.id);
    }

    std::vector<nlohmann::ordered_json> upload(const std::string& tok, const std::string& uploadId) {
        // The numbers fit together: 2 right, 1 wrong and 17 empty make the 20 questions of
        // ZNV-20-0001.
        std::vector<std::pair<std::string, std::string>> parts = {
            {"action", "set_result"}, {"token", tok},           {"code", "ZNV-20-0001"},
            {"student_no", "12345"},  {"question_false", "1"},   {"question_true", "2"},
            {"question_empty", "17"}, {"question_net", "1.75"},  {"puan", "8.75"},
            {"user_answer", "A *C"}};
        // An empty id leaves the field out, as a client without keys would.
        if (!uploadId.empty()) parts.push_back({"upload_id", uploadId});
        auto res = srv.post(kApi, parts);
        EXPECT_TRUE(res && res->status == 200);
        return res ? positions(res->body) : std::vector<nlohmann::ordered_json>{};
    }

    TestServer srv;
    std::string token;
};

TEST_F(ServerUploadKey, TheSameKeyTwiceStoresOneResultAndAnswersAlike) {
    const auto first = upload(token, "6b1f0c2e-1");
    const auto again = upload(token, "6b1f0c2e-1");
    // Two failed requests would give two empty lists, which also compare equal.
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(first, again);  // same flag, id and text: the client cannot tell a resend
    EXPECT_EQ(srv.store.resultsFor(srv.ayse.uid).size(), 1u);
}

TEST_F(ServerUploadKey, DifferentKeysNoKeyAndOtherUsersStoreApart) {
    const std::string mehmet = srv.store.openSession(srv.mehmet.id);
    const std::pair<std::string, std::string> rows[] = {
        {"key a", "a"}, {"key b", "b"}, {"no key", ""}, {"no key again", ""}};
    for (const auto& [name, id] : rows) EXPECT_EQ(upload(token, id).at(0), true) << name;
    // Two keys and two uploads without one make four: a missing key must not match another missing
    // key.
    EXPECT_EQ(srv.store.resultsFor(srv.ayse.uid).size(), 4u);
    // Mehmet's "a" is his own, not Ayşe's.
    EXPECT_EQ(upload(mehmet, "a").at(0), true);
    EXPECT_EQ(srv.store.resultsFor(srv.mehmet.uid).size(), 1u);
}

TEST_F(ServerUploadKey, AnOverlongKeyIsRefused) {
    const auto v = upload(token, std::string(65, 'k'));
    EXPECT_EQ(v.at(0), false);
    // The upload is refused as a whole, not stored without its key.
    EXPECT_TRUE(srv.store.resultsFor(srv.ayse.uid).empty());
}

}  // namespace
}  // namespace zenvor::server::servertest
