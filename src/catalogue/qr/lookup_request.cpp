/*
 * Builds the request that looks up a test by its code and sorts the server's answer into found,
 * refused, failed or unexpected. The reply is a list read by position, so the constants below must
 * match the order the server sends. Its flag decides which positions are read next: the message
 * for a refusal, the test's fields otherwise.
 */
#include "catalogue/qr/lookup_request.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/net/json_values.h"

namespace zenvor {
namespace {

// Positions of the found reply.
constexpr std::size_t kFlag = 0, kMessage = 1, kTitle1 = 3, kTitle2 = 4, kAnswers = 5,
                      kTestNo = 7, kType = 9;

// A whole decimal integer that fits 32 bits, with an optional sign; nothing else.
std::optional<std::int32_t> DecimalInt32(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus but no plus, so a leading plus is stepped over here.
    if (first != last && *first == '+') ++first;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, 10);
    // Empty text and numbers beyond 32 bits, such as 2147483648, set ec; "12a" stops before last.
    // All give nothing.
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

std::string TestLookupUrl(const std::string& mainUrl, const std::string& apiUrl) {
    return mainUrl + apiUrl + "/login.php";
}

HttpRequest BuildTestLookup(const std::string& url, const std::string& code,
                            const std::string& token) {
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = url;
    request.parts = {{"code", code}, {"action", "get_test"}, {"token", token}};
    return request;
}

LookupReply InterpretLookupReply(const HttpResponse& response) {
    using Outcome = LookupReply::Outcome;
    if (!response.ok()) return {Outcome::Failed, {}, kLookupFailedMessage};
    const std::optional<JsonValues> values = JsonValues::parse(response.body);
    if (!values) return {Outcome::Unexpected, {}, kLookupUnexpectedMessage};

    if (!values->boolAt(kFlag)) {
        // The size is checked before the position is read; a refusal without a message text counts
        // as unexpected.
        std::optional<std::string> text =
            values->size() > kMessage ? values->textAt(kMessage) : std::nullopt;
        if (!text) return {Outcome::Unexpected, {}, kLookupUnexpectedMessage};
        return {Outcome::Refused, {}, *text};
    }
    // The type stands at position 9, so a found reply needs at least ten values.
    if (values->size() <= kType) return {Outcome::Unexpected, {}, kLookupUnexpectedMessage};

    LookupReply reply{Outcome::Found, {}, {}};
    reply.test.title1 = values->textAt(kTitle1).value_or("");
    reply.test.title2 = values->textAt(kTitle2).value_or("");
    reply.test.answers = values->textAt(kAnswers).value_or("");
    reply.test.test_no = values->textAt(kTestNo).value_or("");
    // A missing type keeps the record's default, but one that is present and not a whole number
    // rejects the entire reply, including the fields already read.
    if (std::optional<std::string> type = values->textAt(kType)) {
        std::optional<std::int32_t> n = DecimalInt32(*type);
        if (!n) return {Outcome::Unexpected, {}, kLookupUnexpectedMessage};
        reply.test.type = *n;
    }
    return reply;
}

}  // namespace zenvor
