// The text module: what every writer of pages, addresses, tables and numbers relies on.
#include <cmath>
#include <limits>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#include "text/csv.h"
#include "text/decimal.h"
#include "text/html.h"
#include "text/percent.h"

namespace zenvor::text {
namespace {

// An ampersand is escaped even where it already starts an entity, so text must be escaped exactly
// once. The order matters too: if & were replaced after <, a plain "<" would turn into "&lt;" and
// then into "&amp;lt;".
TEST(EscapeHtml, EveryMetacharacterBecomesAnEntityAndTheRestStays) {
    struct Case { const char* name; std::string in; std::string out; };
    // The NUL row gives its length, 3, because a string built from the bare literal would end at
    // the NUL.
    const Case cases[] = {
        {"plain", "Deneme 1", "Deneme 1"},
        {"empty", "", ""},
        {"tag", "<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
        {"ampersand first", "&lt;", "&amp;lt;"},
        {"double-quoted attribute", "a\" onload=\"x", "a&quot; onload=&quot;x"},
        {"single-quoted attribute", "a' b='", "a&#39; b=&#39;"},
        {"UTF-8 untouched", "Ölçme & Değerlendirme", "Ölçme &amp; Değerlendirme"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeHtml(c.in), c.out) << c.name;
}

// Works on bytes, not characters: ş is the two bytes C5 9F and becomes two triplets. Slash, & and
// = are encoded as well, so this fits a single query value and would break a whole address.
TEST(PercentEncode, OnlyUnreservedBytesStay) {
    struct Case { const char* name; std::string in; std::string out; };
    const Case cases[] = {
        {"unreserved", "AZaz09-._~", "AZaz09-._~"},
        {"query metacharacters", "a&b=c#d+e", "a%26b%3Dc%23d%2Be"},
        {"space is %20, not +", "a b", "a%20b"},
        {"slash and percent", "/%", "%2F%25"},
        {"UTF-8 bytes, upper-case hex", "ş", "%C5%9F"},
        {"NUL and high byte", std::string("\0\xff", 2), "%00%FF"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.in), c.out) << c.name;
}

// The field comes out quoted even when empty. A first character of =, +, -, @, tab or carriage
// return gets an apostrophe before it, which makes a spreadsheet take the cell as text; the same
// sign further on, as in a=1, does not. Inner quotes are doubled, so =HYPERLINK("x") ends as
// "'=HYPERLINK(""x"")" with its outer quotes.
TEST(CsvField, AQuoteCommaOrLineBreakStaysInItsCellAndAFormulaIsText) {
    struct Case { const char* name; std::string in; std::string out; };
    const Case cases[] = {
        {"plain", "abc", "\"abc\""},
        {"empty", "", "\"\""},
        {"comma", "a,b", "\"a,b\""},
        {"quote doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line break", "a\nb", "\"a\nb\""},
        {"only a quote", "\"", "\"\"\"\""},
        {"formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"plus", "+1", "\"'+1\""},
        {"minus", "-1+2", "\"'-1+2\""},
        {"at", "@SUM(A1)", "\"'@SUM(A1)\""},
        {"tab", "\t=1", "\"'\t=1\""},
        {"carriage return", "\r=1", "\"'\r=1\""},
        {"formula sign later is plain", "a=1", "\"a=1\""},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.name;
}

// The sign goes by the rounded result: -0.0001 at two decimals is 0.00, while -0.196 at three
// keeps its minus. Large values are written out, so 1e16 gives all seventeen digits and no
// exponent.
TEST(NumberFormat, FixedDecimalsWithAPointAndNoNegativeZero) {
    struct Case { double value; int decimals; const char* text; };
    for (const Case& c : {Case{0.3077, 2, "0.31"}, Case{-0.0001, 2, "0.00"}, Case{-0.196, 3, "-0.196"},
                          Case{12, 2, "12.00"}, Case{-0.0, 2, "0.00"}, Case{-0.25, 2, "-0.25"},
                          Case{1e9, 1, "1000000000.0"}, Case{1e16, 2, "10000000000000000.00"}}) {
        EXPECT_EQ(Fixed(c.value, c.decimals), c.text) << c.value;
    }
    // Values that are not finite come out as words, so a caller that needs digits has to check
    // beforehand.
    EXPECT_EQ(Fixed(std::numeric_limits<double>::quiet_NaN(), 2), "nan");
    EXPECT_EQ(Fixed(std::numeric_limits<double>::infinity(), 2), "inf");
    EXPECT_EQ(Fixed(-std::numeric_limits<double>::infinity(), 2), "-inf");
    EXPECT_EQ(FixedOr(std::nullopt, 2, "-"), "-");
    EXPECT_EQ(FixedOr(0.3077, 1, "-"), "0.3");
}

// Halves go up, as a teacher rounds, also where binary holds the half a hair under.
TEST(NumberFormat, HalvesRoundAwayFromZero) {
    // The double nearest 1.005 is slightly less than 1.005, so rounding its exact value would give
    // 1.00 where 1.01 is wanted. Any correction for this has to stay tiny, since 12.49 must still
    // go down to 12. Below zero the halves go outwards: -0.005 gives -0.01, but -0.004 becomes
    // 0.00 without a sign.
    struct Case { double value; int decimals; const char* text; };
    for (const Case& c : {Case{0.5, 0, "1"}, Case{12.5, 0, "13"}, Case{100 * 0.125, 0, "13"},
                          Case{0.125, 2, "0.13"}, Case{1.005, 2, "1.01"}, Case{2.675, 2, "2.68"},
                          Case{-12.5, 0, "-13"}, Case{12.49, 0, "12"}, Case{-0.004, 2, "0.00"},
                          Case{-0.005, 2, "-0.01"}, Case{26.875, 2, "26.88"}, Case{0.625, 2, "0.63"}}) {
        EXPECT_EQ(Fixed(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
    }
}

// Replaces the global C++ and C locales with ones whose decimal point is a comma.
struct CommaLocale {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale owns the facet and deletes it with its last copy. std::locale::global returns
    // the locale it replaces, which is kept in saved for the destructor to put back, so later
    // tests do not inherit the comma.
    CommaLocale() : saved(std::locale::global(std::locale(std::locale::classic(), new Comma))) {}
    ~CommaLocale() { std::locale::global(saved); }
    std::locale saved;
};

TEST(NumberFormat, TwoDecimalsAsTheServersTakeThemInAnyLocale) {
    // In force until the test ends, so a conversion that followed the global locale would give
    // 12,00 and fail.
    CommaLocale comma;
    const std::pair<double, const char*> rows[] = {
        {12, "12.00"}, {9.25, "9.25"}, {17 - 1.0 / 3, "16.67"}, {0, "0.00"}, {100, "100.00"},
        {2.675, "2.68"} /* a half, though the double is a hair under */};
    for (const auto& [value, text] : rows) EXPECT_EQ(TwoDecimals(value), text) << value;
}

}  // namespace
}  // namespace zenvor::text
