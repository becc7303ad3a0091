#pragma once
// Binarisation and the three readers of the corrected sheet: form-type code,
// answers (graded against a key) and student number. Each reads pixels of the
// marked sheet picture and draws its feedback dots on the result picture.
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

#include "scan/reader/layout.h"

namespace zenvor::scan {

// Paints every solid dark blob larger than 10 x 10 pixels (0, 255, 255, 255), in place.
void vThres2(cv::Mat& outputMat);
// The same with the grey work picture in `work`, whose buffer is reused across sheets.
void vThres2(cv::Mat& outputMat, cv::Mat& work);
// Erodes in place with a (2 * size + 1)-sided rectangle.
void Erode(cv::Mat& outputMat, float dilationSize);

// At least 4 of the five samples around (x, y) have G and B both 255.
bool IsBubbleMarked(const cv::Mat& marked, int x, int y);

// The five-character form-type code of "0" and "1".
std::string ReadFormCode(const cv::Mat& marked, cv::Mat& rgba);

struct AnswerReading {
    std::string answers;   // one letter, "*" or " " per question
    int dogru = 0;         // correct
    int yanlis = 0;        // wrong, double marks included
    int bos = 0;           // empty
    double net = 0;
    double puan = 0;       // score out of 100
    bool graded = true;    // false: read without a key; the counts, net and puan mean nothing
};

// Reads min(key length, capacity) questions and grades them; `type` wrong answers
// cancel one correct answer (0: no penalty).
AnswerReading ReadAnswers(const Layout& layout, const cv::Mat& marked, cv::Mat& rgba,
                          std::string_view key, int type);

// Reads every question the layout holds without grading: the answers only, each
// marked bubble dotted in blue, `graded` false.
AnswerReading ReadAnswersUngraded(const Layout& layout, const cv::Mat& marked, cv::Mat& rgba);

// The five-character number text, one digit, "*" or " " per column (untrimmed).
std::string ReadStudentNumber(const Layout& layout, const cv::Mat& marked, cv::Mat& rgba);

}  // namespace zenvor::scan
