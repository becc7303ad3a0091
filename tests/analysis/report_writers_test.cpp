/*
 * Checks the CSV report, the HTML page and the SVG charts against analyses of small classes. Each
 * report test runs AnalyseItems on its sheets, hands the result to a writer and looks at the text:
 * whole rows for the CSV, fragments that must or must not occur for the HTML. Several tests share
 * the one analysis SmallClass returns, which is read and not changed. The language comes from the
 * word set that heading.words points to.
 */
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "analysis/csv_report.h"
#include "analysis/html_report.h"
#include "analysis/item_analysis.h"
#include "analysis/svg_charts.h"

namespace zenvor::analysis {
namespace {

// Five students against the key ABCD, with 4, 3, 3, 2 and 1 right. The static is built on the
// first call and handed out as const, so no test can alter what another one reads.
const ItemAnalysis& SmallClass() {
    static const ItemAnalysis a = AnalyseItems(
        "ABCD", {{"s1.png", "11", "ABCD", 4, 100}, {"s2.png", "12", "ABCA", 3, 75},
                 {"s3.png", "13", "AB*D", 3, 75}, {"s4.png", "14", "ACBD", 2, 50},
                 {"s5.png", "15", " CBD", 1, 25}});
    return a;
}

TEST(CsvReport, OneRowPerQuestionWithTheHandWorkedFigures) {
    // Row 3 traced: C is right for sheets 11 and 12, so 2 of 5 gives 0.400; sheets 14 and 15 chose
    // B, and the "*" of sheet 13 counts in the last column.
    EXPECT_EQ(CsvReport(SmallClass()),
              "question,key,right,share_right,discrimination,point_biserial,A,B,C,D,E,blank,"
              "double\n"
              "1,A,4,0.800,1.000,0.784,4,0,0,0,0,1,0\n"
              "2,B,3,0.600,1.000,0.881,0,3,2,0,0,0,0\n"
              "3,C,2,0.400,1.000,0.721,0,2,2,0,0,0,1\n"
              "4,D,4,0.800,0.000,-0.196,1,0,0,4,0,0,0\n");
}

TEST(CsvReport, UndefinedFiguresAndOddKeysStayInTheirColumns) {
    // The key is a comma and a quote, the two characters that would break a row: the comma is
    // wrapped in quotes, and the quote is wrapped and doubled. One sheet leaves discrimination and
    // point-biserial undefined, which must give empty columns and not zeros.
    const std::string csv = CsvReport(AnalyseItems(",\"", {{"", "1", "AB"}}));
    EXPECT_EQ(csv.substr(csv.find('\n') + 1),
              "1,\",\",0,0.000,,,1,0,0,0,0,0,0\n"
              "2,\"\"\"\",0,0.000,,,0,1,0,0,0,0,0\n");
}

TEST(HtmlReport, IsOnePageThatFetchesAndRunsNothing) {
    const std::string html = HtmlReport(SmallClass(), {"Unit 3 test", "5 sheets"});
    // A result of 0 from rfind with start 0 means that the page begins with this text.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("name=\"viewport\""), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    // "http" also rules out a namespace address, so the inline svg has to do without one.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "http"})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

TEST(HtmlReport, ShowsTheFiguresATeacherLooksFor) {
    const std::string html = HtmlReport(SmallClass(), {"Unit 3 test", ""});
    // The page rounds to two decimals: KR-20 is 4/13 = 0.3077 and shows as 0.31, the spread 1.0198
    // as 1.02, and question 4's point-biserial -0.1961 as -0.20.
    for (const char* figure : {"<h1>Unit 3 test</h1>", "<b>5</b><span>students</span>",
                               "<b>2.60 / 4</b>", "<b>0.31</b><span>reliability (KR-20)",
                               "<b>1.02</b><span>standard deviation", "-0.20"})
        EXPECT_NE(html.find(figure), std::string::npos) << figure;
    // One question row per question, one student row per sheet.
    const std::regex row("<tr><td>");
    // Only rows that open with a plain td are matched, so one more table built that way would
    // change this count.
    EXPECT_EQ(std::distance(std::sregex_iterator(html.begin(), html.end(), row),
                            std::sregex_iterator()),
              4 + 5);
}

TEST(HtmlReport, ATurkishPageHasTurkishWordsAndTheSameFigures) {
    ReportHeading heading;
    // No title is set, so the h1 expected below is the word set's own.
    heading.words = &TurkishWords();
    const std::string html = HtmlReport(SmallClass(), heading);
    for (const char* text : {"<html lang=\"tr\">", "<h1>Madde analizi</h1>", "<b>5</b><span>öğrenci</span>",
                             "<b>0.31</b><span>güvenirlik (KR-20)", "<h2>Sorular</h2>", "en yüksek ve en düşük"})
        EXPECT_NE(html.find(text), std::string::npos) << text;
    // A label written into the page directly, and not taken from the word set, would show up here.
    for (const char* english : {"students", "Questions", "Discrimination", "(no number)"})
        EXPECT_EQ(html.find(english), std::string::npos) << english;
}

TEST(ReportWords, FillPutsEachValueInItsPlaceAndLeavesOtherBracesAlone) {
    // The numbers are positions in the value list, so a translation may use the values in another
    // order: {1} takes "5" and {0} takes "3".
    EXPECT_EQ(Fill("{1} girdiden {0} tanesi", {"3", "5"}), "5 girdiden 3 tanesi");
    // With one value, position 2 does not exist and its braces stay, as do a name in braces and a
    // brace that is never closed.
    EXPECT_EQ(Fill("{2} {x} {", {"a"}), "{2} {x} {");
    EXPECT_EQ(WordsFor("de"), std::nullopt);
}

TEST(HtmlReport, TextFromTheSheetsIsEscaped) {
    const ItemAnalysis a = AnalyseItems("A", {{"<b>.png", "1<2", "A", 1, 100}});
    const std::string html = HtmlReport(a, {"Q&A <test>", "\"quoted\""});
    EXPECT_NE(html.find("Q&amp;A &lt;test&gt;"), std::string::npos);
    EXPECT_NE(html.find("&quot;quoted&quot;"), std::string::npos);
    EXPECT_NE(html.find("1&lt;2"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;.png"), std::string::npos);
    // The escaped name could stand beside a raw copy, so the raw form is looked for as well.
    EXPECT_EQ(html.find("<b>.png"), std::string::npos);
}

TEST(HtmlReport, ASheetWithoutANumberIsNamedSo) {
    const ItemAnalysis a = AnalyseItems("A", {{"x.png", "", "A", 1, 100}});
    EXPECT_NE(HtmlReport(a, {}).find("(no number)"), std::string::npos);
}

// One student in eight right on a question: 12.5 %, shown as a teacher writes it in
// each language, in the table and on the chart's axis.
TEST(HtmlReport, PercentagesAreWrittenAsEachLanguageWritesThem) {
    std::vector<GradedSheet> sheets(8, GradedSheet{"", "", "B"});
    sheets[0].answers = "A";
    const ItemAnalysis a = AnalyseItems("A", sheets);
    struct Case { const ReportWords* words; const char* cell; const char* axis; };
    // 12.5 is an exact tie: rounding half to even would give 12, and the expected 13 needs it
    // rounded up. The percent sign goes after the number in English and before it in Turkish.
    for (const Case& c : {Case{&EnglishWords(), "<td>13%</td>", ">50%</text>"},
                          Case{&TurkishWords(), "<td>%13</td>", ">%50</text>"}}) {
        ReportHeading heading;
        heading.words = c.words;
        const std::string html = HtmlReport(a, heading);
        EXPECT_NE(html.find(c.cell), std::string::npos) << c.words->htmlLang;
        EXPECT_NE(html.find(c.axis), std::string::npos) << c.words->htmlLang;
    }
}

TEST(HtmlReport, OneSheetSaysThatTheGroupsNeedMoreSheets) {
    const ItemAnalysis a = AnalyseItems("AB", {{"", "1", "AB", 2, 100}});
    ReportHeading heading;
    heading.words = &TurkishWords();
    const std::string html = HtmlReport(a, heading);
    EXPECT_NE(html.find("gruplar için en az iki form gerekir"), std::string::npos);
    // The sentence about group scores must not appear with a group of 0. SmallClass has groups of
    // one student (27% of 5 is 1.35), so there it does appear.
    EXPECT_EQ(html.find("puanlı 0 öğrenci"), std::string::npos);
    EXPECT_NE(HtmlReport(SmallClass(), heading).find("puanlı 1 öğrenci"), std::string::npos);
}

// The ranking names a sheet by its file alone, after the ranked figures.
TEST(HtmlReport, RankingShowsTheFileNameAfterTheFigures) {
    // One path uses slashes and the other backslashes, and both must be cut after the last one;
    // "#page=2" follows the name and stays.
    const ItemAnalysis a = AnalyseItems(
        "A", {{"/home/ogretmen/Belgeler/sinif 8-B/taramalar/ali.png", "7", "A", 1, 100},
              {"C:\\taramalar\\veli.pdf#page=2", "8", "B", -0.25, 0}});
    const std::string html = HtmlReport(a, {});
    EXPECT_EQ(html.find("Belgeler"), std::string::npos);
    EXPECT_EQ(html.find("taramalar"), std::string::npos);
    // The title attribute must hold the bare name too, or the folders would still show in the
    // tooltip.
    EXPECT_NE(html.find("<td>1.00</td><td>100.00</td><td class=\"l note file\" title=\"ali.png\">ali.png</td>"),
              std::string::npos);
    EXPECT_NE(html.find(">veli.pdf#page=2</td>"), std::string::npos);
}

TEST(HtmlReport, TheHistogramSaysWhatItCountsAndTheAxesLabelEveryQuestionOrEveryFifth) {
    // Collects the numbers of the axis labels in the order the chart writes them.
    const auto labels = [](const std::string& svg) {
        std::vector<std::string> out;
        const std::regex label("class=\"xlabel\">([0-9]+)<");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1]);
        return out;
    };
    ReportHeading heading;
    heading.words = &TurkishWords();
    const ItemAnalysis twenty = AnalyseItems(std::string(20, 'A'), {{"", "1", std::string(20, 'A')}});
    const std::string html = HtmlReport(twenty, heading);
    EXPECT_NE(html.find("<h2>Doğru sayıları</h2>"), std::string::npos);
    EXPECT_EQ(html.find("<h2>Puanlar</h2>"), std::string::npos);
    std::vector<std::string> every;
    for (int n = 1; n <= 20; ++n) every.push_back(std::to_string(n));
    EXPECT_EQ(labels(ShareRightSvg(twenty.questions, TurkishWords())), every);
    const ItemAnalysis forty = AnalyseItems(std::string(40, 'A'), {{"", "1", std::string(40, 'A')}});
    // Beyond the first question only multiples of five are labelled.
    EXPECT_EQ(labels(ShareRightSvg(forty.questions, TurkishWords())),
              (std::vector<std::string>{"1", "5", "10", "15", "20", "25", "30", "35", "40"}));
    // The histogram counts scores from 0, so forty questions give 41 bars and the labels start at
    // 0, not 1.
    EXPECT_EQ(labels(ScoreHistogramSvg(forty.test.histogram, TurkishWords())),
              (std::vector<std::string>{"0", "5", "10", "15", "20", "25", "30", "35", "40"}));
}

}  // namespace
}  // namespace zenvor::analysis
