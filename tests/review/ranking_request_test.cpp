// The ranking request's address and the outcomes of its reply.
#include <gtest/gtest.h>

#include "platform/fakes/fake_http_client.h"
#include "results/review/ranking_request.h"

namespace zenvor::review {
namespace {

// Checks both ends of the ranking exchange without a network. RankingAddress turns a query into
// the full URL, and ReadRankingReply turns an HTTP response into either figures or an error text.
// The replies are built by hand or by the fake client's helpers, so each outcome is tested without
// sending a request.
TEST(RankingRequest, QueryInOrderWithEveryValueEncoded) {
    const RankingQuery q{"6655A1B2-1F3C", "201", "1219", "1", "1.75", 2, 1, "A CA", 1};
    EXPECT_EQ(RankingAddress("http://rapor.test", q),
              "http://rapor.test/vantrel/ranker.php?uid=6655A1B2-1F3C&sid=201&ilce=1219&il=1&score=1.75"
              "&d=2&y=1&oc=A%20CA&b=1");
}

TEST(RankingRequest, ValuesCannotAddParameters) {
    // The characters & = # would split or end the query if sent raw, so they must arrive as %26,
    // %3D and %23. The * and + are encoded too; a raw + is often read back as a space.
    const RankingQuery q{"a&b=c", "1#2", "0", "0", "0.00", 0, 0, "*+", 0};
    const std::string address = RankingAddress("http://r", q);
    EXPECT_NE(address.find("uid=a%26b%3Dc&sid=1%232&"), std::string::npos) << address;
    EXPECT_NE(address.find("oc=%2A%2B&"), std::string::npos) << address;
}

struct ReplyCase {
    const char* name;
    HttpResponse response;
    bool succeeds;
};

TEST(RankingRequest, ReplyOutcomes) {
    const std::string full = R"({"genelOrtalama":9.5,"ilOrtalama":10,"ilceOrtalama":12.25,)"
                             R"("genelKatilim":"40","ilKatilim":"3","ilceKatilim":"2"})";
    // Success needs a good status, no real error text and a JSON object as the body. White space
    // alone in the error text does not count as an error, while status 500 fails even with a
    // complete body.
    const std::vector<ReplyCase> cases = {
        {"figures", FakeHttpClient::ok(full), true},
        {"white-space error text", HttpResponse{200, full, " \n"}, true},
        {"empty object", FakeHttpClient::ok("{}"), true},
        {"transport error", FakeHttpClient::transportError(), false},
        {"HTTP error", FakeHttpClient::httpError(500, full), false},
        {"not JSON", FakeHttpClient::ok("<b>Fatal error</b>"), false},
        {"JSON array", FakeHttpClient::ok("[1,2]"), false},
        {"empty body", FakeHttpClient::ok(""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RankingReply reply = ReadRankingReply(c.response);
        EXPECT_EQ(reply.figures.has_value(), c.succeeds) << reply.error;
        if (!c.succeeds) {
            EXPECT_FALSE(reply.error.empty());
        }
    }
    const SiralamaClass f = *ReadRankingReply(FakeHttpClient::ok(full)).figures;
    EXPECT_FLOAT_EQ(f.genelOrtalama, 9.5f);
    EXPECT_FLOAT_EQ(f.ilOrtalama, 10.0f);
    EXPECT_FLOAT_EQ(f.ilceOrtalama, 12.25f);
    EXPECT_EQ(f.genelKatilim, "40");
    EXPECT_EQ(f.ilKatilim, "3");
    EXPECT_EQ(f.ilceKatilim, "2");
}

TEST(RankingRequest, MissingMembersStayZeroOrEmpty) {
    // A reply with only some members still has figures, so dereferencing the optional is valid
    // here; absent numbers read as 0 and absent counts as empty text.
    const SiralamaClass f = *ReadRankingReply(FakeHttpClient::ok(R"({"ilOrtalama":4.5,"genelKatilim":"7"})")).figures;
    EXPECT_FLOAT_EQ(f.genelOrtalama, 0);
    EXPECT_FLOAT_EQ(f.ilOrtalama, 4.5f);
    EXPECT_EQ(f.genelKatilim, "7");
    EXPECT_EQ(f.ilKatilim, "");
}

}  // namespace
}  // namespace zenvor::review
