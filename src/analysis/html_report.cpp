/*
 * Turns a finished ItemAnalysis into one HTML string by concatenation; beyond formatting, no
 * figures are computed here. HtmlReport picks the language first, then hands the same ReportWords
 * to the helpers and joins their fragments in page order: summary cards, score chart, question
 * chart with its table, ranked students. The SVG fragments come from the chart functions and carry
 * class names that kStyle colours, so the two have to change together. Sheet names, student
 * numbers, key characters and the heading pass through EscapeHtml, while the explanation text goes
 * in raw because it holds a subscript tag that must reach the browser.
 */
#include "analysis/html_report.h"

#include "analysis/svg_charts.h"
#include "text/decimal.h"
#include "text/html.h"

namespace zenvor::analysis {
namespace {

// The charts are inline, so these rules reach inside their SVG: `.share.good`, `.choice.key` and
// `.opt0` to `.opt4` match class strings that ShareRightSvg and ChoiceBarSvg build. A class
// renamed on one side only leaves its shape in SVG's default black, with no error. Label sizes
// inside a chart are in viewBox units and shrink with it on a phone.
constexpr const char* kStyle = R"css(
:root{--ink:#1d2733;--muted:#5b6875;--line:#d9dee4;--good:#2e8b57;--fair:#d99a1e;--poor:#c8453a;--bar:#3f6fb5}
*{box-sizing:border-box}
body{margin:0;font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:var(--ink);background:#f5f7f9}
main{max-width:980px;margin:0 auto;padding:16px}
h1{font-size:1.45em;margin:.2em 0}h2{font-size:1.15em;margin:1.4em 0 .5em}
.sub{color:var(--muted);margin:0 0 1em}
.cards{display:grid;grid-template-columns:repeat(auto-fill,minmax(130px,1fr));gap:8px}
.card{background:#fff;border:1px solid var(--line);border-radius:8px;padding:8px 10px}
.card b{display:block;font-size:1.35em}.card span{color:var(--muted);font-size:.85em}
section{background:#fff;border:1px solid var(--line);border-radius:8px;padding:10px 12px;margin-top:12px}
svg{width:100%;height:auto;display:block}section>svg{max-width:720px}
.axis{stroke:#98a2ad}.mean{stroke:var(--ink);stroke-dasharray:5 4}
.bar{fill:var(--bar)}.share.good{fill:var(--good)}.share.fair{fill:var(--fair)}.share.poor{fill:var(--poor)}.share.none{fill:#98a2ad}
.xlabel{font-size:17px;text-anchor:middle;fill:var(--muted)}.ylabel{font-size:17px;text-anchor:end;fill:var(--muted)}
.choice.key{fill:var(--good)}.choice.none{fill:#c4cad1}.opt0{fill:#7d9ccc}.opt1{fill:#a98bc4}.opt2{fill:#d2a06b}.opt3{fill:#79b3b0}.opt4{fill:#c98a9d}
.choicelabel{font-size:11px;text-anchor:middle;fill:#fff}
.scroll{overflow-x:auto;-webkit-overflow-scrolling:touch}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
th,td{padding:5px 7px;border-bottom:1px solid var(--line);text-align:right;white-space:nowrap}
th{background:#eef1f4;font-weight:600}td.l,th.l{text-align:left}
td.k{font-weight:700;color:var(--good)}td.bar svg{width:160px}
.tag{display:inline-block;width:.8em;height:.8em;border-radius:2px;margin:0 4px 0 10px;vertical-align:-1px}
.good-bg{background:var(--good)}.fair-bg{background:var(--fair)}.poor-bg{background:var(--poor)}
.note{color:var(--muted);font-size:.85em}
td.file{max-width:14em;overflow:hidden;text-overflow:ellipsis}
@media (max-width:600px){main{padding:8px}section{padding:8px}body{font-size:14px}th,td{padding:4px 3px}th{white-space:normal}td.bar svg{width:110px}td.file{max-width:7em}}
)css";

// Both arguments go in unescaped, so a caller passing text from a sheet would have to escape it
// first.
std::string Card(const std::string& value, const std::string& label) {
    return "<div class=\"card\"><b>" + value + "</b><span>" + label + "</span></div>";
}

// The question count is used twice, on its own card and as the denominator of the mean, as in
// "12.40 / 20". Reliability has no value for fewer than two questions or equal scores; its card
// then shows a dash and the grid keeps its shape.
std::string Summary(const TestStats& t, const ReportWords& w) {
    const std::string k = std::to_string(t.questions);
    return "<div class=\"cards\">" + Card(std::to_string(t.students), w.students) +
           Card(k, w.questions) + Card(text::Fixed(t.mean, 2) + " / " + k, w.meanRight) +
           Card(text::Fixed(t.spread, 2), w.standardDeviation) +
           Card(std::to_string(t.lowest) + " – " + std::to_string(t.highest), w.lowestHighest) +
           Card(text::Fixed(t.meanPuan, 1), w.meanScore) + Card(text::FixedOr(t.kr20, 2, "–"), w.reliability) +
           "</div>";
}

// `students` is the class size, which ChoiceBarSvg needs to scale the bar. The cells must follow
// the column order of QuestionTable's header, where A to E are fixed and the blank and double
// counts come after them.
std::string QuestionRow(const QuestionStats& q, int students, const ReportWords& w) {
    // The key is escaped although it is one character: AnalyseItems accepts a key character that
    // is no option letter, so it could be one that HTML reserves.
    std::string row = "<tr><td>" + std::to_string(q.number) + "</td><td class=\"k l\">" +
                      text::EscapeHtml(std::string(1, q.key)) + "</td><td>" +
                      Fill(w.percent, {text::Fixed(100 * q.shareRight, 0)}) + "</td><td class=\"" +
                      DiscriminationClass(q.discrimination) + "\">" +
                      text::FixedOr(q.discrimination, 2, "–") + "</td><td>" +
                      text::FixedOr(q.pointBiserial, 2, "–") + "</td>";
    for (std::size_t j = 0; j < q.chosen.size(); ++j) {
        // Position j in `chosen` stands for the j-th letter, so a key of 'C' marks the cell at j =
        // 2. A key character outside A to E marks no cell.
        const bool key = "ABCDE"[j] == q.key;
        row += std::string("<td") + (key ? " class=\"k\"" : "") + ">" +
               std::to_string(q.chosen[j]) + "</td>";
    }
    return row + "<td>" + std::to_string(q.blank) + "</td><td>" + std::to_string(q.doubleMark) +
           "</td><td class=\"bar l\">" + ChoiceBarSvg(q, students, w) + "</td></tr>";
}

std::string Th(const std::string& text, bool left = false) {
    return std::string(left ? "<th class=\"l\">" : "<th>") + text + "</th>";
}

std::string QuestionTable(const ItemAnalysis& a, const ReportWords& w) {
    std::string rows;
    // Rows keep the order of the analysis, which is the order of the key, and share one class size
    // so that their choice bars can be compared.
    for (const QuestionStats& q : a.questions) rows += QuestionRow(q, a.test.students, w);
    return "<div class=\"scroll\"><table><thead><tr>" + Th(w.colQuestion) + Th(w.colKey, true) +
           Th(w.colRight) + Th(w.colDiscrimination) +
           "<th>r<sub>pb</sub></th><th>A</th><th>B</th><th>C</th><th>D</th><th>E</th>" + Th(w.colBlank) +
           Th(w.colDouble) + Th(w.colChoices, true) + "</tr></thead><tbody>" + rows + "</tbody></table></div>";
}

// A sheet is named by its file alone: the folders before it take a phone's width
// from the ranked columns and tell the teacher nothing the name does not.
std::string FileNameOnly(const std::string& name) {
    // Either separator counts, whichever comes last: "scans/9a/s1.png" becomes "s1.png". A name
    // without one is returned whole, and one that ends in a separator gives an empty string.
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The ranked figures come before the sheet's name, which is last and may be cut, so
// that Net and Puan stay in view on a narrow screen.
std::string RankingTable(const std::vector<StudentRank>& ranking, const ReportWords& w) {
    std::string rows;
    for (const StudentRank& r : ranking) {
        // Escaped once and used twice: the cell may be cut with an ellipsis by the `file` class,
        // and the title attribute still offers the whole file name.
        const std::string file = text::EscapeHtml(FileNameOnly(r.name));
        rows += "<tr><td>" + std::to_string(r.rank) + "</td><td class=\"l\">" +
                text::EscapeHtml(r.studentNo.empty() ? w.noNumber : r.studentNo) + "</td><td>" +
                std::to_string(r.right) + "</td><td>" + std::to_string(r.wrong) + "</td><td>" +
                std::to_string(r.blank) + "</td><td>" + text::Fixed(r.net, 2) + "</td><td>" +
                text::Fixed(r.puan, 2) + "</td><td class=\"l note file\" title=\"" + file + "\">" + file +
                "</td></tr>";
    }
    return "<div class=\"scroll\"><table><thead><tr><th>#</th>" + Th(w.colStudentNo, true) +
           Th(w.colRight) + Th(w.colWrong) + Th(w.colBlank) + Th(w.colNet) + Th(w.colScore) +
           Th(w.colSheet, true) + "</tr></thead><tbody>" + rows + "</tbody></table></div>";
}

// The middle range is written out here and the outer two in the word tables, while the bars are
// coloured by the limits in DiscriminationClass. Moving a limit means changing all of these
// places.
std::string Legend(const ReportWords& w) {
    return std::string("<p class=\"note\">") + w.legendDiscrimination + "<span class=\"tag good-bg\"></span>" +
           w.legendGood + "<span class=\"tag fair-bg\"></span>0.20–0.30<span class=\"tag poor-bg\"></span>" +
           w.legendPoor + ". " + w.legendMean + "</p>";
}

std::string Explanation(const TestStats& t, const ReportWords& w) {
    // The inner text is completed before it becomes {0} of the explanation, because Fill does not
    // look for placeholders inside the values it inserts. A group size of 8 gives "the 8 highest
    // and lowest scores, ..." within the explanation's brackets; size 0, a class of fewer than
    // two, takes the other wording.
    const std::string groups =
        t.groupSize > 0 ? Fill(w.groupsNote, {std::to_string(t.groupSize)}) : std::string(w.groupsTooFew);
    return "<p class=\"note\">" + Fill(w.explanation, {groups}) + "</p>";
}

}  // namespace

std::string HtmlReport(const ItemAnalysis& a, const ReportHeading& heading) {
    // A null `words` falls back to English, so a caller may clear the pointer.
    const ReportWords& w = heading.words != nullptr ? *heading.words : EnglishWords();
    // Escaped here once, because the same string serves as the browser's title and the visible
    // heading.
    const std::string title = text::EscapeHtml(heading.title.empty() ? w.defaultTitle : heading.title);
    std::string page = std::string("<!DOCTYPE html>\n<html lang=\"") + w.htmlLang +
                       "\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>" + title + "</title><style>" + kStyle + "</style></head><body><main>\n<h1>" +
                       title + "</h1>";
    if (!heading.subtitle.empty()) page += "<p class=\"sub\">" + text::EscapeHtml(heading.subtitle) + "</p>";
    page += Summary(a.test, w);
    page += std::string("\n<section><h2>") + w.scoresHeading + "</h2>" + ScoreHistogramSvg(a.test.histogram, w) +
            "<p class=\"note\">" + w.scoresNote + "</p></section>";
    page += std::string("\n<section><h2>") + w.questionsHeading + "</h2>" + ShareRightSvg(a.questions, w) +
            Legend(w) + QuestionTable(a, w) + Explanation(a.test, w) + "</section>";
    page += std::string("\n<section><h2>") + w.studentsHeading + "</h2>" + RankingTable(a.ranking, w) + "</section>";
    return page + "\n</main></body></html>\n";
}

}  // namespace zenvor::analysis
