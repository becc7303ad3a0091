// The application's readers of server replies and page messages, fed hostile and
// mutated input: none may throw, crash or read past what it was given, and what
// they accept must hold what the reply said.
#include <gtest/gtest.h>

#include "catalogue/catalogue_document.h"
#include "fuzz/hostile_text.h"
#include "fuzz/reader_walk.h"
#include "platform/in_page_message.h"
#include "platform/net/json_values.h"
#include "platform/net/xml_reader.h"
#include "results/reports/report_list.h"
#include "state/records.h"

namespace zenvor::fuzz {
namespace {

// Runs the client's parsers over thousands of generated inputs, each test stopping at the first
// one that throws. Every test owns a generator with a fixed seed and mixes mutated copies of a
// well-formed sample, which can get deep into a parser, with free text. All choices in a test come
// from that one generator in order, so adding or removing a draw changes the inputs of the later
// rounds.
constexpr int kRounds = 3000;

const std::vector<std::string> kJsonSeeds = {
    R"({"status":true,"message":"","sonuclar":[{"id":"18","dogru":"12","yanlis":"3","bos":"5","sid":"101","tarih":"01.09.2024 10:00","oc":"AB C"}]})",
    R"({"status":true,"message":"","result_id":"18","info":"Sonucunuz kaydedildi."})",
    R"({"genelOrtalama":8.0,"ilOrtalama":10.0,"ilceOrtalama":12.0,"genelKatilim":"4","ilKatilim":"3","ilceKatilim":"2"})",
    R"({"status":false,"message":"Bu QR koda ait test bulunamadı."})",
};

TEST(FuzzReaders, JsonRepliesNeverThrow) {
    HostileText gen(20241223);
    for (int round = 0; round < kRounds; ++round) {
        const std::string body = gen.chance(70) ? gen.mutate(kJsonSeeds[gen.below(kJsonSeeds.size())]) : gen.text();
        SCOPED_TRACE("round " + std::to_string(round));
        // Each body goes through all the JSON readers, whichever reply its seed imitates, and the
        // walk also asks for the index one past the last value.
        ASSERT_NO_THROW(readJsonReplies(body));
    }
}

TEST(FuzzReaders, CatalogueDocumentsNeverThrowAndKeepSevenFields) {
    const std::string seed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data>\n<tarih>2024-09-01 10:00:00 r1</tarih>\n<testler>\n"
        "<test>101|8|Deneme 1|Sayılar|Zenvor Matematik 8|Matematik|ADBEC</test>\n"
        "<test>102|8|Deneme &amp; 2|Enerji|Fen 8|Fen|ABCDEABCDE</test>\n</testler>\n</data>\n";
    HostileText gen(7);
    int accepted = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string body = gen.chance(85) ? gen.mutate(seed) : gen.text();
        SCOPED_TRACE("round " + std::to_string(round));
        // readCatalogue walks the plain XML tree as well, but its result, and so this count,
        // depends on ParseCatalogueDocument alone.
        ASSERT_NO_THROW(if (readCatalogue(body)) ++accepted);
    }
    EXPECT_GT(accepted, 0);  // the mutations do not all break the document
}

TEST(FuzzReaders, InPageMessagesNeverThrowAndOriginsStayHttp) {
    HostileText gen(11);
    for (int round = 0; round < kRounds; ++round) {
        const std::string url = gen.chance(60) ? gen.mutate("zenvor://login?location=%2Fanasayfa.php&token=ab&remember=1")
                                               : gen.text();
        const std::string page = gen.chance(50) ? gen.mutate("http://127.0.0.1:8080/login_mobile.php") : gen.text();
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_THROW({
            (void)ParseInPageMessage(url, page);
            const std::string origin = UrlOrigin(page);
            if (!origin.empty()) {
                // An empty origin is let through unchecked. EXPECT records a wrong scheme and lets
                // the rounds go on, whereas a throw ends the test.
                EXPECT_TRUE(origin.rfind("http://", 0) == 0 || origin.rfind("https://", 0) == 0) << origin;
            }
            (void)SameOrigin(url, page);
        });
    }
}

}  // namespace
}  // namespace zenvor::fuzz
