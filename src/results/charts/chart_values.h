#pragma once
// What the charts show, computed from the state: the student's counts and net against
// the overall, province and district averages, each bar a percentage of the questions.
#include <cstdint>
#include <string>

#include "state/records.h"

namespace zenvor::charts {

struct ChartValues {
    std::string baslik;          // the book's name
    std::string test;            // the test's name
    std::string genelKatilim;    // participant numbers, as received
    std::string ilKatilim;
    std::string ilceKatilim;
    std::string genelOrtalama;   // averages, two decimals
    std::string ilOrtalama;
    std::string ilceOrtalama;
    std::string soruSayisi;      // length of the key
    std::string ortalamaBaslik;  // the averages' heading: nets, out of how many questions
    std::string dogru;           // counts in decimal
    std::string yanlis;
    std::string bos;
    std::string net;             // the student's net, two decimals
    float slGenel = 0;           // bars: percentages of the question count
    float slIl = 0;
    float slIlce = 0;
    float slOgrenci = 0;
};

// Three wrong answers cancel one correct answer here (the review uses four); no wrong
// answer leaves the net at the number of correct ones.
float ChartNet(std::int32_t dogru, std::int32_t yanlis);

// `test` may be null (nothing chosen yet): no titles and no questions. With no
// questions every bar stays at 0 instead of dividing by zero.
ChartValues ComputeChart(const Test* test, std::int32_t dogru, std::int32_t yanlis, std::int32_t bos,
                         const SiralamaClass& figures);

}  // namespace zenvor::charts
