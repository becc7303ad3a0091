// QR test lookup, result upload and push-token registration, read by position
// and type the way the app reads them.
#include <gtest/gtest.h>

#include "harness.h"

namespace zenvor::server::servertest {
namespace {

// Posts forms to the lookup, upload and push-registration endpoints and compares both the reply
// and what the store then holds. The fixture is built anew for every test, so results and device
// links from one test don't reach the next. SetUp adds the fixture data first, because the session
// token it opens belongs to a user created there. Most tests go through send(), which turns the
// JSON reply into a list by position, and refusals are then judged by expectRefused().
class ServerMainApi : public ::testing::Test {
protected:
    void SetUp() override {
        srv.addFixture();
        token = srv.store.openSession(srv.ayse.id);
    }

    using Parts = std::vector<std::pair<std::string, std::string>>;

    // The figures fit together for a 20-question test: 2 right, 1 wrong and 17 empty give 2 - 1/4
    // = 1.75 net, and 1.75 / 20 * 100 = 8.75 points. Tests below change parts by index, 3 for
    // student_no and 7 for question_net, so new parts belong at the end.
    Parts upload(const std::string& tok, const std::string& answers = "A *C") {
        return {{"action", "set_result"}, {"token", tok},           {"code", "ZNV-20-0001"},
                {"student_no", "12345"},  {"question_false", "1"},   {"question_true", "2"},
                {"question_empty", "17"}, {"question_net", "1.75"},  {"puan", "8.75"},
                {"user_answer", answers}};
    }

    // Expects status 200 for refusals too: the endpoints report them in the body, as false at
    // position 0, and not through the HTTP status.
    std::vector<nlohmann::ordered_json> send(const std::string& path, const Parts& parts) {
        auto res = srv.post(path, parts);
        EXPECT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        return positions(res->body);
    }

    void expectRefused(const std::vector<nlohmann::ordered_json>& v, const std::string& message,
                       const std::string& row) {
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on with
        // its next row. It has to come first, as v[0] and v[1] are read without a bounds check.
        ASSERT_GE(v.size(), 2u) << row;
        EXPECT_TRUE(v[0].is_boolean() && v[0] == false) << row;
        EXPECT_EQ(v[1], message) << row;
    }

    TestServer srv;
    std::string token;
};

constexpr const char* kLookup = "/controller/soru_havuzu/api.php/login.php";
constexpr const char* kApi = "/controller/soru_havuzu/api.php";

TEST_F(ServerMainApi, LookupAnswersEachLayoutAtTheReadPositions) {
    struct Row { const char* code; int questions; const char* testNo; const char* type; const char* title1; };
    const Row rows[] = {{"ZNV-20-0001", 20, "201", "4", "Matematik 8"},
                        {"ZNV-30-0001", 30, "202", "0", "Fen 8"},
                        {"ZNV-40-0001", 40, "203", "4", "Türkçe 12"}};
    for (const Row& row : rows) {
        auto v = send(kLookup, {{"code", row.code}, {"action", "get_test"}, {"token", token}});
        // Position 9 is the last one read, so ten members are the minimum; a longer reply still
        // passes.
        ASSERT_GE(v.size(), 10u) << row.code;
        EXPECT_TRUE(v[0].is_boolean() && v[0] == true) << row.code;
        EXPECT_EQ(v[3], row.title1) << row.code;
        EXPECT_TRUE(v[4].is_string()) << row.code;
        ASSERT_TRUE(v[5].is_string()) << row.code;
        EXPECT_EQ(v[5], key(row.questions)) << row.code;
        EXPECT_EQ(v[7], row.testNo) << row.code;
        ASSERT_TRUE(v[9].is_string()) << row.code;  // a JSON number would read as 0 in the app
        EXPECT_EQ(v[9], row.type) << row.code;
    }
}

TEST_F(ServerMainApi, LookupRefusals) {
    struct Row { const char* name; Parts parts; const char* message; };
    // Each row spoils one value and leaves the others valid, so the message shows which check
    // refused it. The action "get_tests" is one letter too long, which pins an exact match. The
    // quoted SQL must end like any other unknown code.
    const Row rows[] = {
        {"unknown code", {{"code", "ZNV-99-0001"}, {"action", "get_test"}, {"token", token}},
         "Bu QR koda ait test bulunamadı."},
        {"SQL in the code", {{"code", "x' OR '1'='1"}, {"action", "get_test"}, {"token", token}},
         "Bu QR koda ait test bulunamadı."},
        {"empty token", {{"code", "ZNV-20-0001"}, {"action", "get_test"}, {"token", ""}},
         "Oturumunuz geçersiz. Lütfen tekrar giriş yapınız."},
        {"unknown token", {{"code", "ZNV-20-0001"}, {"action", "get_test"}, {"token", std::string(64, '0')}},
         "Oturumunuz geçersiz. Lütfen tekrar giriş yapınız."},
        {"unknown action", {{"code", "ZNV-20-0001"}, {"action", "get_tests"}, {"token", token}},
         "Geçersiz işlem."},
    };
    for (const Row& row : rows) expectRefused(send(kLookup, row.parts), row.message, row.name);
}

TEST_F(ServerMainApi, UploadThenListShowsTheResultAsSent) {
    auto v = send(kApi, upload(token));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_TRUE(v[0].is_boolean() && v[0] == true);
    EXPECT_TRUE(v[3].is_string());
    EXPECT_EQ(v[3], "Sonucunuz kaydedildi.");

    auto list = srv.store.resultsFor(srv.ayse.uid);
    ASSERT_EQ(list.size(), 1u);
    // Position 2 carries the new result's id as a string, hence the conversion before comparing.
    EXPECT_EQ(std::to_string(list[0].id), v[2].get<std::string>());
    EXPECT_EQ(list[0].oc, "A *C");
    // The upload sent only the code "ZNV-20-0001"; the server turned it into test number 201.
    EXPECT_EQ(list[0].sid, "201");
    EXPECT_EQ(list[0].studentNo, "12345");
    EXPECT_EQ(list[0].dogru, 2);
    EXPECT_EQ(list[0].yanlis, 1);
    EXPECT_EQ(list[0].bos, 17);
    EXPECT_DOUBLE_EQ(list[0].net, 1.75);
    EXPECT_EQ(list[0].userId, srv.ayse.id);
}

TEST_F(ServerMainApi, UploadChecksTheToken) {
    std::string mehmetsToken = srv.store.openSession(srv.mehmet.id);
    // The last row is a valid token with one blank added, so a server that trimmed its input would
    // wrongly let it in. The third holds characters that cannot occur in a hex token.
    const std::pair<const char*, std::string> rows[] = {
        {"empty", ""}, {"unknown", std::string(64, 'f')}, {"not hex", "' OR 1=1 --"},
        {"token with a blank", token + " "}};
    for (const auto& [name, bad] : rows)
        expectRefused(send(kApi, upload(bad)), "Oturumunuz geçersiz. Lütfen tekrar giriş yapınız.", name);
    // Checked once after the loop, which is enough because a result stored by any of the four rows
    // would still be there.
    EXPECT_TRUE(srv.store.resultsFor(srv.ayse.uid).empty());

    // Another user's valid token stores the result under that user, not under Ayşe.
    send(kApi, upload(mehmetsToken));
    EXPECT_TRUE(srv.store.resultsFor(srv.ayse.uid).empty());
    EXPECT_EQ(srv.store.resultsFor(srv.mehmet.uid).size(), 1u);
}

TEST_F(ServerMainApi, UploadRefusesMalformedFigures) {
    // Each value stands for one way a number can go wrong: text after the digits, a negative
    // count, an empty value, a word, and a figure too large for a double.
    const std::pair<const char*, const char*> rows[] = {
        {"question_true", "2a"}, {"question_false", "-1"}, {"question_empty", ""},
        {"question_net", "bir"}, {"puan", "1e999"}};
    for (const auto& [field, value] : rows) {
        // A fresh valid upload for every row, so just the one field under test is malformed.
        Parts parts = upload(token);
        for (auto& p : parts)
            if (p.first == field) p.second = value;
        expectRefused(send(kApi, parts), "Sonuç bilgileri eksik ya da hatalı.", field);
    }
    EXPECT_TRUE(srv.store.resultsFor(srv.ayse.uid).empty());
}

TEST_F(ServerMainApi, UploadAcceptsACommaAsDecimalSeparator) {
    Parts parts = upload(token);
    // Index 7 is question_net. The counts still say 2 right and 1 wrong, so a stored net of 16.67
    // also shows that the server keeps the net it is sent and does not work it out again.
    parts[7].second = "16,67";
    ASSERT_EQ(send(kApi, parts)[0], true);
    EXPECT_DOUBLE_EQ(srv.store.resultsFor(srv.ayse.uid).at(0).net, 16.67);
}

TEST_F(ServerMainApi, PartValuesArriveAsTheyWereSent) {
    // Multipart parts are not URL-encoded: "%41" and "+" must stay as they are,
    // and quotes in a value are plain text to the database.
    Parts parts = upload(token, "%41+ '\"");
    // Index 3 is student_no.
    parts[3].second = "'); DROP TABLE results; --";
    ASSERT_EQ(send(kApi, parts)[0], true);
    auto list = srv.store.resultsFor(srv.ayse.uid);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].oc, "%41+ '\"");
    EXPECT_EQ(list[0].studentNo, "'); DROP TABLE results; --");
}

TEST_F(ServerMainApi, PushRegistrationIsStoredAndLinksTheDevice) {
    auto v = send("/controller/fcm/api.php", {{"action", "set_fcm"}, {"token", token}, {"fcm", "fcm-123"},
                                              {"device_id", "6655A1B2-1F3C5D7E-2A4B6C8D"}, {"os", "android"}});
    EXPECT_EQ(v.at(0), true);
    // The device id is the key: the registration is looked up by it and names the user whose token
    // was sent.
    auto reg = srv.store.registration("6655A1B2-1F3C5D7E-2A4B6C8D");
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->fcm, "fcm-123");
    EXPECT_EQ(reg->os, "android");
    EXPECT_EQ(reg->userId, srv.ayse.id);

    // The user's uploads are now listed under the device too.
    send(kApi, upload(token));
    // The upload itself names no device. It is found here because the registration ties the device
    // to the user who uploaded.
    EXPECT_EQ(srv.store.resultsFor("6655A1B2-1F3C5D7E-2A4B6C8D").size(), 1u);
}

// Who may move a device's link: the owner again, or another user whose
// registration carries the push token only that installation holds.
TEST_F(ServerMainApi, ADeviceLinkMovesOnlyWithTheInstallationsPushToken) {
    const std::string device = "6655A1B2-1F3C5D7E-2A4B6C8D";
    const std::string mehmetToken = srv.store.openSession(srv.mehmet.id);
    // The device id and os stay the same in every call, so only the user's token and the push
    // token decide whether the link may move.
    auto reg = [&](const std::string& tok, const std::string& fcm) {
        return send("/controller/fcm/api.php",
                    {{"action", "set_fcm"}, {"token", tok}, {"fcm", fcm}, {"device_id", device}, {"os", "android"}});
    };
    ASSERT_EQ(reg(token, "fcm-of-this-phone").at(0), true);
    send(kApi, upload(token));

    struct Row { const char* name; bool mehmet; const char* fcm; bool accepted; std::int64_t owner; };
    // The order of rows matters, because each starts from the registration the one before left
    // behind. The third row changes the stored push token to "fcm-renewed", and that is what lets
    // the fourth row, sent by the other user with the same value, take the device over.
    const Row rows[] = {
        {"another user, another push token", true, "fcm-of-the-attacker", false, srv.ayse.id},
        {"another user, empty-looking token", true, " ", false, srv.ayse.id},
        {"the owner with a renewed push token", false, "fcm-renewed", true, srv.ayse.id},
        {"another user on the same installation", true, "fcm-renewed", true, srv.mehmet.id},
    };
    for (const Row& row : rows) {
        auto v = reg(row.mehmet ? mehmetToken : token, row.fcm);
        EXPECT_EQ(v.at(0), row.accepted) << row.name;
        // The owner is read back after refusals as well, since a reply of false would not show
        // that the link stayed where it was.
        EXPECT_EQ(srv.store.registration(device)->userId, row.owner) << row.name;
    }
    // Once moved, the device lists the new user's uploads, no longer the old one's.
    EXPECT_TRUE(srv.store.resultsFor(device).empty());
    // The move changes what the device lists, not who owns the result: Ayşe's upload stays under
    // her own uid.
    EXPECT_EQ(srv.store.resultsFor(srv.ayse.uid).size(), 1u);
}

TEST_F(ServerMainApi, PushRegistrationRefusals) {
    struct Row { const char* name; Parts parts; const char* message; };
    // The last row sends set_result, which the upload endpoint accepts, to show that each endpoint
    // knows only its own actions.
    const Row rows[] = {
        {"bad token", {{"action", "set_fcm"}, {"token", "x"}, {"fcm", "f"}, {"device_id", "d"}, {"os", "ios"}},
         "Oturumunuz geçersiz. Lütfen tekrar giriş yapınız."},
        {"no push token", {{"action", "set_fcm"}, {"token", token}, {"fcm", ""}, {"device_id", "d"}, {"os", "ios"}},
         "Cihaz bilgileri eksik."},
        {"wrong action", {{"action", "set_result"}, {"token", token}, {"fcm", "f"}, {"device_id", "d"}},
         "Geçersiz işlem."},
    };
    for (const Row& row : rows) expectRefused(send("/controller/fcm/api.php", row.parts), row.message, row.name);
    // Every row names device "d", so one lookup at the end covers the three refusals.
    EXPECT_FALSE(srv.store.registration("d"));
}

}  // namespace
}  // namespace zenvor::server::servertest
