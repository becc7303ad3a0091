// Reading the report server's catalogue document.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue/catalogue_document.h"

namespace zenvor {
namespace {

using ::testing::HasSubstr;

// Returns a reference into `parsed`, which must outlive its use. On an error it records a failure
// and returns an empty document, so the test goes on without dereferencing a null pointer.
const CatalogueDocument& Document(const ParsedCatalogue& parsed) {
    if (const auto* error = std::get_if<CatalogueError>(&parsed)) ADD_FAILURE() << error->message;
    // Static, so the reference handed out on failure stays valid after the return.
    static const CatalogueDocument none;
    const auto* document = std::get_if<CatalogueDocument>(&parsed);
    return document != nullptr ? *document : none;
}

TEST(CatalogueDocument, ReadsTheDateAndEveryTestInDocumentOrder) {
    const auto parsed = ParseCatalogueDocument(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<data><tarih>2024-09-01 10:00</tarih><testler>"
        "<test>12|9|Test 1|Türkiye'nin Bölgeleri|Coğrafya &amp; Tarih|Coğrafya|ABCDE</test>"
        "<test>3|10|Test 2|U|K|B|<![CDATA[EDCBA]]></test>"
        "</testler></data>");
    const auto& document = Document(parsed);
    EXPECT_EQ(document.tarih, "2024-09-01 10:00");
    // Test 12 comes before test 3 in the input and must stay first, so nothing sorts them. The
    // size is asserted before the elements are read.
    ASSERT_EQ(document.tests.size(), 2u);
    const zenvor::Test& first = document.tests[0];
    EXPECT_EQ(first.test_no, "12");
    EXPECT_EQ(first.sinif, "9");
    EXPECT_EQ(first.test_adi, "Test 1");
    EXPECT_EQ(first.unite_adi, "Türkiye'nin Bölgeleri");
    EXPECT_EQ(first.kitap_adi, "Coğrafya & Tarih");
    EXPECT_EQ(first.brans, "Coğrafya");
    EXPECT_EQ(first.cevaplar, "ABCDE");
    EXPECT_EQ(document.tests[1].cevaplar, "EDCBA");
}

TEST(CatalogueDocument, ANewDateWithoutTestsIsAnEmptyCatalogue) {
    // An empty testler element and a missing one mean the same: no tests, and no error. A missing
    // tarih, in contrast, is refused further down.
    for (const char* body : {"<data><tarih>d</tarih><testler/></data>", "<data><tarih>d</tarih></data>"})
        EXPECT_TRUE(Document(ParseCatalogueDocument(body)).tests.empty()) << body;
}

TEST(CatalogueDocument, TestLinesAreCutToSevenFieldsAndTheAnswerKeyIsTrimmed) {
    struct Case {
        const char* line;
        const char* brans;
        const char* cevaplar;
    };
    // Fields past the seventh are dropped. Only the key is trimmed, at both ends: "B | ABCDE |x"
    // keeps the space in "B " but gives "ABCDE". Six separators already make seven fields, so the
    // last row is valid with brans and key empty.
    const Case cases[] = {
        {"1|9|T|U|K|B|ABCDE", "B", "ABCDE"},
        {"1|9|T|U|K|B|ABCDE|extra", "B", "ABCDE"},
        {"1|9|T|U|K|B|ABCDE|extra|more", "B", "ABCDE"},
        {"1|9|T|U|K|B|ABCDE   ", "B", "ABCDE"},
        {"1|9|T|U|K|B|ABCDE\n", "B", "ABCDE"},
        {"1|9|T|U|K|B|ABCDE\r\n\t ", "B", "ABCDE"},
        {"1|9|T|U|K|B | ABCDE |x", "B ", "ABCDE"},
        {"1|9|T|U|K||", "", ""},
    };
    for (const Case& c : cases) {
        const auto test = ParseTestLine(c.line);
        ASSERT_TRUE(test.has_value()) << c.line;
        EXPECT_EQ(test->brans, c.brans) << c.line;
        EXPECT_EQ(test->cevaplar, c.cevaplar) << c.line;
        EXPECT_EQ(test->test_no, "1") << c.line;
    }
}

TEST(CatalogueDocument, AKeyEndingInALineBreakInsideTheDocumentIsTrimmed) {
    const ParsedCatalogue parsed = ParseCatalogueDocument(
        "<data>\n  <tarih>d</tarih>\n  <testler>\n    <test>1|9|T|U|K|B|ABCDE  \n</test>\n  </testler>\n</data>\n");
    const CatalogueDocument& document = Document(parsed);
    ASSERT_EQ(document.tests.size(), 1u);
    EXPECT_EQ(document.tests[0].cevaplar, "ABCDE");
}

TEST(CatalogueDocument, UnusableBodiesAreErrorsNamingTheProblem) {
    struct Case {
        const char* body;
        const char* message;
    };
    // The data element has to be the root, so one nested in another element does not count. Tests
    // are numbered from 1 in the messages, and one short line makes the whole document an error
    // even when the line before it is good.
    const Case cases[] = {
        {"", "not XML"},
        {"Bad Gateway", "not XML"},
        {"<data><tarih>d</tarih>", "not XML"},
        {"<html><body>error</body></html>", "no data element"},
        {"<root><data><tarih>d</tarih></data></root>", "no data element"},
        {"<data><testler/></data>", "no tarih"},
        {"<data><tarih>d</tarih><testler><test>1|9|T|U|K|B|A</test><test>2|9|T|U|K|B</test></testler></data>",
         "test 2 has fewer than seven fields: \"2|9|T|U|K|B\""},
        {"<data><tarih>d</tarih><testler><test/></testler></data>", "test 1 has fewer than seven fields"},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseCatalogueDocument(c.body);
        const auto* error = std::get_if<CatalogueError>(&parsed);
        ASSERT_NE(error, nullptr) << c.body;
        // Compares a part of the message only, so details around it may change.
        EXPECT_THAT(error->message, HasSubstr(c.message)) << c.body;
    }
}

}  // namespace
}  // namespace zenvor
