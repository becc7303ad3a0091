// The result upload request, part by part, and what each kind of reply means.
#include <gtest/gtest.h>

#include <locale>

#include "platform/fakes/fake_http_client.h"
#include "outbox/upload_request.h"
#include "text/decimal.h"

namespace zenvor::outbox {
namespace {

using Outcome = UploadReply::Outcome;

// Flattens the parts to name and value pairs, so a single comparison covers the names, the values
// and their order.
std::vector<std::pair<std::string, std::string>> Parts(const HttpRequest& r) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& p : r.parts) out.emplace_back(p.name, p.value);
    return out;
}

TEST(ResultUploadRequest, SendsTheTenPartsInTheServersOrder) {
    // The fields are filled by position: 14 must come out as question_true, 4 as question_false
    // and 2 as question_empty. The server's order puts false before true, and because the three
    // counts differ, a mix-up shows.
    const ResultUpload result{14, 4, 2, 13.0, 65.0, "A *C", "12345"};
    const HttpRequest r = BuildResultUpload("http://h/controller/soru_havuzu/api.php", "tok",
                                            "ZNV-20-0001", result);
    EXPECT_EQ(r.method, HttpRequest::Method::Post);
    EXPECT_EQ(r.url, "http://h/controller/soru_havuzu/api.php");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"action", "set_result"},   {"token", "tok"},         {"code", "ZNV-20-0001"},
        {"student_no", "12345"},    {"question_false", "4"},  {"question_true", "14"},
        {"question_empty", "2"},    {"question_net", "13.00"}, {"puan", "65.00"},
        {"user_answer", "A *C"}};
    EXPECT_EQ(Parts(r), expected);
}

TEST(ResultUploadRequest, StudentNumberAndTokenRules) {
    struct Row { const char* name; std::string number; std::string token; std::string sentNumber; };
    // A number of nothing but spaces and tabs counts as empty and becomes "0". One with a digit in
    // it is sent with its spaces, untrimmed.
    const Row rows[] = {
        {"empty number", "", "t", "0"},
        {"blank number", "  \t ", "t", "0"},
        {"number kept as read", " 123 ", "t", " 123 "},
        {"no stored token", "5", "", "5"},
    };
    for (const Row& row : rows) {
        ResultUpload result;
        result.ogrenci_no = row.number;
        const HttpRequest r = BuildResultUpload("u", row.token, "c", result);
        // Fatal on purpose: the lines below index parts 1 and 3. A missing token still sends its
        // part with an empty value, so the count stays ten.
        ASSERT_EQ(r.parts.size(), 10u) << row.name;
        EXPECT_EQ(r.parts[1].value, row.token) << row.name;
        EXPECT_EQ(r.parts[3].value, row.sentNumber) << row.name;
    }
}

// Replaces the global C++ locale with one whose decimal point is a comma.
struct CommaLocale {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the new facet, so nothing here deletes it. global() returns
    // the locale it replaces, which is kept for the destructor.
    CommaLocale() : saved(std::locale::global(std::locale(std::locale::classic(), new Comma))) {}
    // Puts the old locale back however the test ends, or tests run later in the same process would
    // inherit the comma.
    ~CommaLocale() { std::locale::global(saved); }
    std::locale saved;
};

TEST(ResultUploadRequest, DecimalsHaveTwoPlacesAndAPointInAnyLocale) {
    CommaLocale comma;
    // 17 - 1/3 is 16.666..., so it tests rounding up to 16.67. A plain std::to_chars with two
    // places gives 2.67 for 2.675, so the last row fails if the double is passed straight to it.
    const std::pair<double, const char*> rows[] = {
        {12, "12.00"}, {9.25, "9.25"}, {17 - 1.0 / 3, "16.67"}, {0, "0.00"}, {100, "100.00"},
        {2.675, "2.68"} /* a half, rounded up as on every screen, though the double is a hair under */};
    // The loop variable hides the namespace of the same name, but a name before :: is looked up
    // among namespaces and types only, so text::TwoDecimals still resolves.
    for (const auto& [value, text] : rows) EXPECT_EQ(text::TwoDecimals(value), text) << value;
}

TEST(ResultUploadReply, EachKindOfReplyHasItsOutcomeAndMessage) {
    struct Row { const char* name; HttpResponse response; Outcome outcome; std::string message; };
    // The array row has no keys, so its values count by position: flag, refusal text, id, success
    // text. A true flag is enough for Stored, with the fallback message when the fourth value is
    // missing, null or not a text. A false flag needs its message too, or the reply is Unexpected.
    // The HTTP 500 row carries a true flag and still fails, so the body cannot overrule the HTTP
    // status.
    const Row rows[] = {
        {"no connection", FakeHttpClient::transportError(), Outcome::Failed, kUploadFailedMessage},
        {"HTTP 500", FakeHttpClient::httpError(500, R"({"status":true})"), Outcome::Failed,
         kUploadFailedMessage},
        {"stored", FakeHttpClient::ok(R"({"status":true,"message":"","result_id":"18","info":"Kaydedildi."})"),
         Outcome::Stored, "Kaydedildi."},
        {"stored, array", FakeHttpClient::ok(R"([true,"","18","Tamam"])"), Outcome::Stored, "Tamam"},
        {"refused", FakeHttpClient::ok(R"({"status":false,"message":"Oturum yok."})"),
         Outcome::Refused, "Oturum yok."},
        {"string flag is a refusal", FakeHttpClient::ok(R"({"status":"true","message":"Hayır"})"),
         Outcome::Refused, "Hayır"},
        {"not JSON", FakeHttpClient::ok("<html>Bakım</html>"), Outcome::Unexpected,
         kUnexpectedReplyMessage},
        {"cut short", FakeHttpClient::ok(R"({"status":true,"message":"","resu)"),
         Outcome::Unexpected, kUnexpectedReplyMessage},
        {"true with three values", FakeHttpClient::ok(R"({"status":true,"message":"","id":"1"})"),
         Outcome::Stored, kStoredFallbackMessage},
        {"true alone", FakeHttpClient::ok(R"([true])"), Outcome::Stored, kStoredFallbackMessage},
        {"false with one value", FakeHttpClient::ok(R"({"status":false})"), Outcome::Unexpected,
         kUnexpectedReplyMessage},
        {"value 4 not a text", FakeHttpClient::ok(R"([true,"","18",18])"), Outcome::Stored,
         kStoredFallbackMessage},
        {"value 4 null", FakeHttpClient::ok(R"({"status":true,"message":"","id":"18","info":null})"),
         Outcome::Stored, kStoredFallbackMessage},
        {"empty body", FakeHttpClient::ok(""), Outcome::Unexpected, kUnexpectedReplyMessage},
    };
    for (const Row& row : rows) {
        const UploadReply reply = InterpretUploadReply(row.response);
        EXPECT_EQ(reply.outcome, row.outcome) << row.name;
        EXPECT_EQ(reply.message, row.message) << row.name;
    }
}

}  // namespace
}  // namespace zenvor::outbox
