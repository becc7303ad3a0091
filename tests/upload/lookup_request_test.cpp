// The QR test lookup request and what each kind of reply means.
#include <gtest/gtest.h>

#include "catalogue/qr/lookup_request.h"
#include "platform/fakes/fake_http_client.h"

namespace zenvor {
namespace {

using Outcome = LookupReply::Outcome;

// `type` is pasted in as raw JSON, so the caller brings the quotes: Found(R"("4")") ends in
// "type":"4", while a bare 4 would make it a number.
std::string Found(const std::string& type) {
    return R"({"status":true,"message":"","code":"Q","title1":"Kitap","title2":"Deneme 1",)"
           R"("answers":"ABCDE","question_count":"5","test_no":"101","brans":"Mat","type":)" +
           type + "}";
}

TEST(TestLookupRequest, ThreePartsInOrderToTheLoginPathBelowTheApi) {
    const std::string url = TestLookupUrl("http://h:1", "/controller/soru_havuzu/api.php");
    EXPECT_EQ(url, "http://h:1/controller/soru_havuzu/api.php/login.php");
    // The empty token matters as much as the real one: its part must still be sent, so the count
    // stays at three.
    for (const std::string token : {"abc", ""}) {
        const HttpRequest r = BuildTestLookup(url, "ZNV-20-0001", token);
        EXPECT_EQ(r.method, HttpRequest::Method::Post);
        EXPECT_EQ(r.url, url);
        ASSERT_EQ(r.parts.size(), 3u);
        EXPECT_EQ(r.parts[0].name, "code");
        EXPECT_EQ(r.parts[0].value, "ZNV-20-0001");
        EXPECT_EQ(r.parts[1].name, "action");
        EXPECT_EQ(r.parts[1].value, "get_test");
        EXPECT_EQ(r.parts[2].name, "token");
        EXPECT_EQ(r.parts[2].value, token);
    }
}

// The object's ten values count from 0 in the order written: title1 is value 3, answers value 5,
// test_no value 7 and type value 9.
TEST(TestLookupReply, FoundTestIsReadFromItsPositions) {
    const LookupReply reply = InterpretLookupReply(FakeHttpClient::ok(Found(R"("4")")));
    ASSERT_EQ(reply.outcome, Outcome::Found);
    EXPECT_EQ(reply.test.title1, "Kitap");
    EXPECT_EQ(reply.test.title2, "Deneme 1");
    EXPECT_EQ(reply.test.answers, "ABCDE");
    EXPECT_EQ(reply.test.test_no, "101");
    EXPECT_EQ(reply.test.type, 4);
    EXPECT_EQ(reply.message, "");
}

TEST(TestLookupReply, NumbersWhereTextsBelongAreAbsentText) {
    // A bare array carries no keys, so this reply can only be read by position. The numbers 1, 3
    // and 101 stand at the places of title1, answers and test_no; each leaves its field empty, and
    // the reply still counts as found.
    const LookupReply reply = InterpretLookupReply(
        FakeHttpClient::ok(R"([true,"","Q",1,2,3,"5",101,"M",4])"));
    ASSERT_EQ(reply.outcome, Outcome::Found);
    EXPECT_EQ(reply.test.title1, "");
    EXPECT_EQ(reply.test.answers, "");
    EXPECT_EQ(reply.test.test_no, "");
    EXPECT_EQ(reply.test.type, 0);  // the JSON number 4 is not the text "4"
}

TEST(TestLookupReply, EveryOtherReplyEndsWithAMessage) {
    struct Row { const char* name; HttpResponse response; Outcome outcome; std::string message; };
    // Three outcomes are told apart. Failed means no usable HTTP reply, Refused passes on the
    // server's own message, and Unexpected covers a body that cannot be used. Only the JSON value
    // true counts as success, so the text "true" is a refusal that shows value 1, "Yok". Nine
    // values leave no place 9 for the type. 4294967296 is 2 to the power 32, which would wrap to 0
    // if it were cut to 32 bits instead of being rejected.
    const Row rows[] = {
        {"no connection", FakeHttpClient::transportError(), Outcome::Failed, kLookupFailedMessage},
        {"HTTP 404", FakeHttpClient::httpError(404), Outcome::Failed, kLookupFailedMessage},
        {"refused", FakeHttpClient::ok(R"({"status":false,"message":"Test bulunamadı."})"),
         Outcome::Refused, "Test bulunamadı."},
        {"string \"true\" is a failure",
         FakeHttpClient::ok(R"(["true","Yok","Q","A","B","C","5","1","M","4"])"),
         Outcome::Refused, "Yok"},
        {"not JSON", FakeHttpClient::ok("Fatal error"), Outcome::Unexpected,
         kLookupUnexpectedMessage},
        {"found with nine values", FakeHttpClient::ok(R"([true,"","Q","A","B","C","5","1","M"])"),
         Outcome::Unexpected, kLookupUnexpectedMessage},
        {"refused without a message", FakeHttpClient::ok(R"({"status":false})"),
         Outcome::Unexpected, kLookupUnexpectedMessage},
        {"type not a number", FakeHttpClient::ok(Found(R"("dört")")), Outcome::Unexpected,
         kLookupUnexpectedMessage},
        {"type with a tail", FakeHttpClient::ok(Found(R"("4a")")), Outcome::Unexpected,
         kLookupUnexpectedMessage},
        {"type empty", FakeHttpClient::ok(Found(R"("")")), Outcome::Unexpected,
         kLookupUnexpectedMessage},
        {"type beyond 32 bits", FakeHttpClient::ok(Found(R"("4294967296")")),
         Outcome::Unexpected, kLookupUnexpectedMessage},
    };
    for (const Row& row : rows) {
        const LookupReply reply = InterpretLookupReply(row.response);
        // Both checks carry the row's name, since a failure inside the loop would otherwise not
        // tell which reply caused it.
        EXPECT_EQ(reply.outcome, row.outcome) << row.name;
        EXPECT_EQ(reply.message, row.message) << row.name;
    }
}

}  // namespace
}  // namespace zenvor
