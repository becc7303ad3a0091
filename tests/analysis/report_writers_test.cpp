#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "analysis/csv_report.h"
#include "analysis/html_report.h"
#include "analysis/item_analysis.h"

namespace zenvor::analysis {
namespace {

const ItemAnalysis& SmallClass() {
    static const ItemAnalysis a = AnalyseItems(
        "ABCD", {{"s1.png", "11", "ABCD", 4, 100}, {"s2.png", "12", "ABCA", 3, 75},
                 {"s3.png", "13", "AB*D", 3, 75}, {"s4.png", "14", "ACBD", 2, 50},
                 {"s5.png", "15", " CBD", 1, 25}});
    return a;
}

TEST(CsvReport, OneRowPerQuestionWithTheHandWorkedFigures) {
    EXPECT_EQ(CsvReport(SmallClass()),
              "question,key,right,share_right,discrimination,point_biserial,A,B,C,D,E,blank,"
              "double\n"
              "1,A,4,0.800,1.000,0.784,4,0,0,0,0,1,0\n"
              "2,B,3,0.600,1.000,0.881,0,3,2,0,0,0,0\n"
              "3,C,2,0.400,1.000,0.721,0,2,2,0,0,0,1\n"
              "4,D,4,0.800,0.000,-0.196,1,0,0,4,0,0,0\n");
}

TEST(CsvReport, UndefinedFiguresAndOddKeysStayInTheirColumns) {
    const std::string csv = CsvReport(AnalyseItems(",\"", {{"", "1", "AB"}}));
    EXPECT_EQ(csv.substr(csv.find('\n') + 1),
              "1,\",\",0,0.000,,,1,0,0,0,0,0,0\n"
              "2,\"\"\"\",0,0.000,,,0,1,0,0,0,0,0\n");
}

TEST(HtmlReport, IsOnePageThatFetchesAndRunsNothing) {
    const std::string html = HtmlReport(SmallClass(), {"Unit 3 test", "5 sheets"});
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("name=\"viewport\""), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "http"})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

TEST(HtmlReport, ShowsTheFiguresATeacherLooksFor) {
    const std::string html = HtmlReport(SmallClass(), {"Unit 3 test", ""});
    for (const char* figure : {"<h1>Unit 3 test</h1>", "<b>5</b><span>students</span>",
                               "<b>2.60 / 4</b>", "<b>0.31</b><span>reliability (KR-20)",
                               "<b>1.02</b><span>standard deviation", "-0.20"})
        EXPECT_NE(html.find(figure), std::string::npos) << figure;
    // One question row per question, one student row per sheet.
    const std::regex row("<tr><td>");
    EXPECT_EQ(std::distance(std::sregex_iterator(html.begin(), html.end(), row),
                            std::sregex_iterator()),
              4 + 5);
}

TEST(HtmlReport, ATurkishPageHasTurkishWordsAndTheSameFigures) {
    ReportHeading heading;
    heading.words = &TurkishWords();
    const std::string html = HtmlReport(SmallClass(), heading);
    for (const char* text : {"<html lang=\"tr\">", "<h1>Madde analizi</h1>", "<b>5</b><span>öğrenci</span>",
                             "<b>0.31</b><span>güvenirlik (KR-20)", "<h2>Sorular</h2>", "en yüksek ve en düşük"})
        EXPECT_NE(html.find(text), std::string::npos) << text;
    for (const char* english : {"students", "Questions", "Discrimination", "(no number)"})
        EXPECT_EQ(html.find(english), std::string::npos) << english;
}

TEST(ReportWords, FillPutsEachValueInItsPlaceAndLeavesOtherBracesAlone) {
    EXPECT_EQ(Fill("{1} girdiden {0} tanesi", {"3", "5"}), "5 girdiden 3 tanesi");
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
    EXPECT_EQ(html.find("<b>.png"), std::string::npos);
}

TEST(HtmlReport, ASheetWithoutANumberIsNamedSo) {
    const ItemAnalysis a = AnalyseItems("A", {{"x.png", "", "A", 1, 100}});
    EXPECT_NE(HtmlReport(a, {}).find("(no number)"), std::string::npos);
}

}  // namespace
}  // namespace zenvor::analysis
