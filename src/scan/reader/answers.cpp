/*
 * Turns the marked bubbles of a sheet into an answer string, one character per question, and draws
 * a dot on each marked bubble it read. Both readers collect a question's marks the same way; one
 * only records them, the other compares them with a key, counts right, wrong and blank, and
 * computes the score last.
 */
#include <algorithm>
#include <array>

#include "scan/reader/readers.h"
#include "scan/reader/sampling.h"

namespace zenvor::scan {
namespace {

constexpr std::string_view kLetters = "ABCDE";
constexpr int kDotThickness = 18;
const cv::Scalar kRight(0, 255, 0, 255), kWrong(255, 0, 0, 255), kUngraded(0, 0, 255, 255);

// Only the first `count` entries of both arrays are meaningful; they follow option order, A first.
struct QuestionMarks {
    std::array<int, 5> options{};
    std::array<PixelPoint, 5> centres{};
    int count = 0;
};

QuestionMarks MarksOfQuestion(const Layout& layout, const cv::Mat& marked, int question) {
    QuestionMarks marks;
    for (int j = 0; j < 5; ++j) {
        const PixelPoint c = BubbleCentre(layout, question, j);
        if (!IsBubbleMarked(marked, c.x, c.y)) continue;
        marks.options[marks.count] = j;
        marks.centres[marks.count] = c;
        ++marks.count;
    }
    return marks;
}

// With n = 20, 12 right, 4 wrong and type 4, net is 12 - 4/4 = 11 and puan is 11 * 5 = 55.
void Grade(AnswerReading& r, int n, int type) {
    r.net = r.dogru;
    // Every `type` wrong answers cancel one right answer; type 0 turns the deduction off.
    if (r.yanlis != 0 && type != 0) r.net = r.dogru - static_cast<double>(r.yanlis) / type;
    // One right and 8 wrong with type 4 would give -1; the score stops at 0.
    if (r.net < 0) r.net = 0;
    r.puan = r.net * (100.0 / n);
}

char AnswerOf(const QuestionMarks& marks) {
    if (marks.count == 0) return ' ';
    return marks.count == 1 ? kLetters[marks.options[0]] : '*';
}

}  // namespace

AnswerReading ReadAnswersUngraded(const Layout& layout, const cv::Mat& marked, cv::Mat& rgba) {
    detail::RequireSheetPicture(marked, "the marked sheet");
    detail::RequireSheetPicture(rgba, "the result picture");
    AnswerReading r;
    r.graded = false;
    // Dots are drawn while later questions are still being sampled. If both pictures share pixels,
    // a dot could change a later sample, so reading then goes through a copy.
    const cv::Mat source = detail::ReadableCopy(marked, rgba);
    for (int q = 0; q < layout.capacity; ++q) {
        const QuestionMarks marks = MarksOfQuestion(layout, source, q);
        r.answers += AnswerOf(marks);
        for (int k = 0; k < marks.count; ++k)
            detail::DrawDot(rgba, marks.centres[k], kUngraded, kDotThickness);
    }
    return r;
}

AnswerReading ReadAnswers(const Layout& layout, const cv::Mat& marked, cv::Mat& rgba,
                          std::string_view key, int type) {
    detail::RequireSheetPicture(marked, "the marked sheet");
    detail::RequireSheetPicture(rgba, "the result picture");
    AnswerReading r;
    // A key longer than the sheet is graded on the questions the sheet holds.
    const int n = static_cast<int>(std::min<size_t>(key.size(), layout.capacity));
    // An empty key reads nothing and scores 0 (no 100 / 0).
    if (n == 0) return r;
    const cv::Mat source = detail::ReadableCopy(marked, rgba);
    for (int q = 0; q < n; ++q) {
        const QuestionMarks marks = MarksOfQuestion(layout, source, q);
        if (marks.count == 0) {
            r.answers += ' ';
            ++r.bos;
        } else if (marks.count == 1) {
            const char letter = kLetters[marks.options[0]];
            r.answers += letter;
            // The key must hold capitals, since a lower-case letter never equals one from kLetters
            // and would count as wrong.
            const bool right = letter == key[q];
            ++(right ? r.dogru : r.yanlis);
            detail::DrawDot(rgba, marks.centres[0], right ? kRight : kWrong, kDotThickness);
        } else {
            r.answers += '*';
            // Several marks count as one wrong answer, even when the right option is among them.
            ++r.yanlis;
            for (int k = 0; k < marks.count; ++k)
                detail::DrawDot(rgba, marks.centres[k], kWrong, kDotThickness);
        }
    }
    Grade(r, n, type);
    return r;
}

}  // namespace zenvor::scan
