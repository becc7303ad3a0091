/*
 * Puts a sheet reading into JSON and builds the read options to go with it. The fixture writer and
 * the wasm test both use these two functions, so any difference they find comes from the reading
 * and not from the set-up.
 */
#include "reading_json.h"

#include <cstdint>

namespace zenvor::wasm_test {

nlohmann::json ReadingJson(const scan::SheetReading& r) {
    nlohmann::json corners = nlohmann::json::array();
    for (const auto& c : r.corners) corners.push_back({c.x, c.y});
    nlohmann::json marks = nlohmann::json::array();
    for (const auto& m : r.marks) marks.push_back({m.x, m.y});
    // Mean level of the corrected sheet: the picture the result panel shows.
    double level = 0;
    // Without a corrected picture the level stays 0. Otherwise it averages the first three
    // channels and leaves out a fourth: means of 90, 120 and 150 give 120.
    if (!r.corrected.empty()) {
        const cv::Scalar mean = cv::mean(r.corrected);
        level = (mean[0] + mean[1] + mean[2]) / 3;
    }
    return {{"read", r.read},
            {"failure", std::string(scan::NameOf(r.error.kind))},
            {"reason", r.error.detail},
            {"code", r.code},
            {"numberText", r.numberText},
            {"studentNo", r.studentNo},
            {"answers", r.answers.answers},
            {"dogru", r.answers.dogru},
            {"yanlis", r.answers.yanlis},
            {"bos", r.answers.bos},
            {"net", r.answers.net},
            {"puan", r.answers.puan},
            {"review", r.review.review},
            {"corners", corners},
            {"marks", marks},
            {"correctedLevel", level}};
}

scan::ReadOptions FixtureOptions(int questions) {
    scan::ReadOptions options;
    // One 'A' for each question, so 20 questions give a key of 20 letters.
    options.key = std::string(static_cast<std::size_t>(questions), 'A');
    return options;
}

}  // namespace zenvor::wasm_test
