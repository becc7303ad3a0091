/*
 * Checks a result's counts, net and score against the number of answers in the test's key.
 */
#include "result_rules.h"

#include <cmath>

namespace zenvor::server {

bool withinTest(const NewResult& r, const Test& t) {
    constexpr double kRounding = 0.01;
    const auto questions = static_cast<long long>(t.cevaplar.size());
    if (r.dogru < 0 || r.yanlis < 0 || r.bos < 0) return false;
    if (static_cast<long long>(r.dogru) + r.yanlis + r.bos != questions) return false;
    // With 20 questions and type 4 the lowest net is -5; without a positive type it is 0.
    const double lowest = t.type > 0 ? -static_cast<double>(questions) / t.type : 0.0;
    if (!std::isfinite(r.net) || r.net > static_cast<double>(questions) + kRounding || r.net < lowest - kRounding)
        return false;
    return std::isfinite(r.puan) && r.puan >= 0 && r.puan <= 100;
}

}  // namespace zenvor::server
