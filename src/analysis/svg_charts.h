#pragma once
// The report's charts as inline SVG elements: drawn in the page, scaled to its width
// by their viewBox, readable without a network or a script.
#include <string>
#include <vector>

#include "analysis/item_analysis.h"
#include "analysis/report_words.h"

namespace zenvor::analysis {

// Students per score, one bar per score from 0 to the number of questions.
std::string ScoreHistogramSvg(const std::vector<int>& histogram, const ReportWords& words = EnglishWords());

// Share right per question, each bar coloured by its discrimination (see
// DiscriminationClass), with a dashed line at the class mean share.
std::string ShareRightSvg(const std::vector<QuestionStats>& questions,
                          const ReportWords& words = EnglishWords());

// One horizontal bar of a question's choices: A..E, blank, double; the key's part green.
std::string ChoiceBarSvg(const QuestionStats& question, int students,
                         const ReportWords& words = EnglishWords());

// "good" (0.30 and over), "fair" (0.20 to 0.30), "poor" (under 0.20) or "none".
std::string DiscriminationClass(const std::optional<double>& discrimination);

}  // namespace zenvor::analysis
