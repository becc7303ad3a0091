/*
 * Builds the review text for the result panel, one line per non-empty list, in the order
 * questions, student number, form code. When the three lists are empty the result is an empty
 * string, which the scanning screen takes as nothing to mark.
 */
#include "scan/screen/review_text.h"

#include <vector>

namespace zenvor::scan {
namespace {

std::string Listed(const std::vector<int>& items) {
    std::string out;
    for (int item : items) out += (out.empty() ? "" : ", ") + std::to_string(item);
    return out;
}

// `one` or `many` by the count, then the items.
std::string Line(const std::vector<int>& items, const char* one, const char* many) {
    return std::string(items.size() == 1 ? one : many) + Listed(items);
}

}  // namespace

std::string ReviewText(const SheetReview& review) {
    std::vector<std::string> lines;
    // Only the question line states how many items it has; the other two choose singular or plural
    // wording instead.
    if (!review.review.empty())
        lines.push_back("İncelenecek soru: " + std::to_string(review.review.size()) + " (" +
                        Listed(review.review) + ")");
    if (!review.numberReview.empty())
        lines.push_back(Line(review.numberReview, "Öğrenci no'da incelenecek hane: ",
                             "Öğrenci no'da incelenecek haneler: "));
    if (!review.codeReview.empty())
        lines.push_back(Line(review.codeReview, "Form kodunda incelenecek hücre: ",
                             "Form kodunda incelenecek hücreler: "));
    std::string text;
    // The break goes between lines, so the text never ends in one.
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace zenvor::scan
