#pragma once
// The words of the item analysis page, in the languages it is written in. Patterns
// hold {0}, {1}, ... where Fill puts its values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenvor::analysis {

struct ReportWords {
    const char* htmlLang;
    const char* defaultTitle;
    // Summary cards.
    const char* students;
    const char* questions;
    const char* meanRight;
    const char* standardDeviation;
    const char* lowestHighest;
    const char* meanScore;
    const char* reliability;
    // Sections.
    const char* scoresHeading;
    const char* scoresNote;
    const char* questionsHeading;
    const char* studentsHeading;
    // Question table columns.
    const char* colQuestion;
    const char* colKey;
    const char* colRight;
    const char* colDiscrimination;
    const char* colBlank;
    const char* colDouble;
    const char* colChoices;
    // Student table columns.
    const char* colStudentNo;
    const char* colSheet;
    const char* colWrong;
    const char* colNet;
    const char* colScore;
    const char* noNumber;
    // Legend and explanation under the question chart.
    const char* legendDiscrimination;
    const char* legendGood;
    const char* legendPoor;
    const char* legendMean;
    const char* explanation;  // {0}: groupsNote filled, or groupsTooFew
    const char* groupsNote;   // {0}: students in each of the upper and lower groups
    const char* groupsTooFew; // one sheet: there are no groups to compare
    // Chart labels and tooltips.
    const char* scoresChart;    // the histogram's label
    const char* scoreBar;       // {0}: questions right, {1}: students
    const char* shareChart;     // the share-right chart's label
    const char* questionBar;    // {0}: question, {1}: percent right, {2}: discrimination
    const char* choicesChart;   // {0}: question
    const char* blank;
    const char* doubleMark;
    // The command line's subtitle: {0} sheets read of {1} inputs, key {2}.
    const char* subtitle;
    // A percentage: {0} the number (Turkish writes the sign first).
    const char* percent;
};

const ReportWords& EnglishWords();
const ReportWords& TurkishWords();
// "en" or "tr"; empty for any other code.
std::optional<const ReportWords*> WordsFor(std::string_view code);

// `pattern` with {0}, {1}, ... replaced by `values`.
std::string Fill(std::string_view pattern, const std::vector<std::string>& values);

}  // namespace zenvor::analysis
