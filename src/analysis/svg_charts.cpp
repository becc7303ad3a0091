/*
 * Draws the report's charts as SVG strings with a fixed viewBox, leaving real size and colour to
 * the page's style sheet. Each public function lays out its shapes in viewBox units, collects them
 * in a body string through the small element helpers, and wraps the result with Svg. Since y grows
 * downwards, a bar's top is the axis height minus the bar's length. Later shapes cover earlier
 * ones, so the order of appending matters.
 */
#include "analysis/svg_charts.h"

#include <algorithm>

#include "text/decimal.h"
#include "text/html.h"

namespace zenvor::analysis {
namespace {

// The nested title is what a browser shows as the tooltip. Class and title are inserted unescaped.
std::string Rect(double x, double y, double w, double h, const std::string& cls,
                 const std::string& title) {
    return "<rect x=\"" + text::Fixed(x, 1) + "\" y=\"" + text::Fixed(y, 1) + "\" width=\"" + text::Fixed(w, 1) +
           "\" height=\"" + text::Fixed(h, 1) + "\" class=\"" + cls + "\"><title>" + title +
           "</title></rect>";
}

std::string Text(double x, double y, const std::string& text, const std::string& cls) {
    // The parameter `text` does not hide the namespace here: a name in front of `::` is looked up
    // among namespaces and types, not variables.
    return "<text x=\"" + text::Fixed(x, 1) + "\" y=\"" + text::Fixed(y, 1) + "\" class=\"" + cls + "\">" +
           text + "</text>";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& cls) {
    return "<line x1=\"" + text::Fixed(x1, 1) + "\" y1=\"" + text::Fixed(y1, 1) + "\" x2=\"" + text::Fixed(x2, 1) +
           "\" y2=\"" + text::Fixed(y2, 1) + "\" class=\"" + cls + "\"/>";
}

std::string Svg(int width, int height, const std::string& label, const std::string& body) {
    return "<svg viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
           "\" role=\"img\" aria-label=\"" + label + "\">" + body + "</svg>";
}

// Whether the label of position `n` on an axis of `count` positions from `first` is
// written: every one on a short axis (a 20-question form), else the first and every
// fifth, so that labels never overlap and the reader counts in fives.
bool Labelled(std::size_t n, std::size_t count, std::size_t first) {
    // The limit is 21 because a 20-question form has the scores 0 to 20. With 40 questions the
    // labels are 1, 5, 10 and so on up to 40.
    return count <= 21 || n == first || n % 5 == 0;
}

}  // namespace

std::string DiscriminationClass(const std::optional<double>& d) {
    if (!d) return "none";
    // Lower limits are inclusive and the unrounded figure is compared: 0.3 is good, 0.296 still
    // fair, and anything under 0.2, negatives included, poor.
    return *d >= 0.3 ? "good" : *d >= 0.2 ? "fair" : "poor";
}

std::string ScoreHistogramSvg(const std::vector<int>& histogram, const ReportWords& words) {
    const int w = 640, h = 240, left = 40, bottom = 34, top = 14;
    // The histogram must not be empty, since the maximum is dereferenced; Summary always gives it
    // at least one place. The floor of 1 avoids dividing by zero when no student was counted.
    const int most = std::max(1, *std::max_element(histogram.begin(), histogram.end()));
    const double slot = static_cast<double>(w - left - 8) / histogram.size();
    const double plot = h - bottom - top;
    std::string body = Line(left, h - bottom, w - 4, h - bottom, "axis");
    // The middle tick is a whole number of students, rounded down: a maximum of 7 gives 0, 3 and
    // 7. Its height follows from the tick itself, so 3 sits at 3/7 of the plot and not halfway.
    for (int tick : {0, most / 2, most}) {
        const double y = h - bottom - plot * tick / most;
        body += Text(left - 8, y + 6, std::to_string(tick), "ylabel");
    }
    for (std::size_t score = 0; score < histogram.size(); ++score) {
        // With 21 scores a slot is 592 / 21 = 28.2 units wide; the bar takes the middle 80 % of
        // it.
        const double x = left + slot * score, bar = plot * histogram[score] / most;
        if (histogram[score] > 0)
            body += Rect(x + slot * 0.1, h - bottom - bar, slot * 0.8, bar, "bar",
                         Fill(words.scoreBar, {std::to_string(score), std::to_string(histogram[score])}));
        if (Labelled(score, histogram.size(), 0))
            body += Text(x + slot / 2, h - bottom + 22, std::to_string(score), "xlabel");
    }
    return Svg(w, h, words.scoresChart, body);
}

std::string ShareRightSvg(const std::vector<QuestionStats>& questions, const ReportWords& words) {
    const int w = 640, h = 240, left = 58, bottom = 34, top = 14;
    // The floor of 1 keeps an empty question list from dividing by zero; the chart then has only
    // its axis, labels and mean line.
    const double slot = static_cast<double>(w - left - 8) / std::max<std::size_t>(1, questions.size());
    const double plot = h - bottom - top;
    std::string body = Line(left, h - bottom, w - 4, h - bottom, "axis");
    for (int pct : {0, 50, 100})
        body += Text(left - 8, h - bottom - plot * pct / 100 + 6, Fill(words.percent, {std::to_string(pct)}),
                     "ylabel");
    double mean = 0;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const QuestionStats& q = questions[i];
        const double x = left + slot * i, bar = plot * q.shareRight;
        // Adds up to the average of the shares, which is also the mean score divided by the number
        // of questions.
        mean += q.shareRight / questions.size();
        body += Rect(x + slot * 0.12, h - bottom - bar, slot * 0.76, bar,
                     "share " + DiscriminationClass(q.discrimination),
                     Fill(words.questionBar, {std::to_string(q.number), text::Fixed(100 * q.shareRight, 0),
                                              text::FixedOr(q.discrimination, 2, "-")}));
        if (Labelled(static_cast<std::size_t>(q.number), questions.size(), 1))
            body += Text(x + slot / 2, h - bottom + 22, std::to_string(q.number), "xlabel");
    }
    // Drawn last so that the dashed line stays visible across the bars.
    body += Line(left, h - bottom - plot * mean, w - 4, h - bottom - plot * mean, "mean");
    return Svg(w, h, words.shareChart, body);
}

// One stacked bar, 200 units for the whole class: 12 of 30 students take 80. The counts follow the
// order of kNames, letters first, then blank and double marks.
std::string ChoiceBarSvg(const QuestionStats& q, int students, const ReportWords& words) {
    const int w = 200, h = 18;
    const char* const kNames[] = {"A", "B", "C", "D", "E", words.blank, words.doubleMark};
    std::vector<int> counts(q.chosen.begin(), q.chosen.end());
    counts.push_back(q.blank);
    counts.push_back(q.doubleMark);
    std::string body;
    double x = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // Also keeps the division below from running with no students; the result is then an empty
        // drawing.
        if (counts[i] == 0 || students == 0) continue;
        const double part = static_cast<double>(w) * counts[i] / students;
        // The test on i comes first because the last two names are words: a key of 'b' would
        // otherwise match the first letter of "blank".
        const bool isKey = i < 5 && kNames[i][0] == q.key;
        const std::string cls = isKey ? "key" : i < 5 ? "opt" + std::to_string(i) : "none";
        body += Rect(x, 0, part, h, "choice " + cls,
                     std::string(kNames[i]) + ": " + std::to_string(counts[i]));
        // Narrow parts get no letter but keep their tooltip. In a class of 30, two students make
        // 13.3 units and stay bare, three make 20 and are labelled.
        if (part >= 14) body += Text(x + part / 2, 13, i < 5 ? kNames[i] : i == 5 ? "-" : "*",
                                     "choicelabel");
        x += part;
    }
    return Svg(w, h, Fill(words.choicesChart, {std::to_string(q.number)}), body);
}

}  // namespace zenvor::analysis
