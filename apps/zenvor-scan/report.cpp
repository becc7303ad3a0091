/*
 * Renders one scan outcome as a JSON object, a CSV row or a line for people. All three branch
 * first on whether the sheet was read, then on whether it was graded, and show the frame only for
 * streams. JSON and text leave out what does not apply, while CSV keeps the place of every column
 * with empty fields. WithReviewFigures works on a line JsonLine has already made, so it comes
 * second.
 */
#include "report.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include <nlohmann/json.hpp>

#include "text/csv.h"
#include "text/decimal.h"

namespace zenvor::cli {
namespace {

// Without a key the answers are read but not graded.
bool isGraded(const scan::SheetReading& r) { return r.answers.graded; }

}  // namespace

// The keys appear in the order they are set here, because ordered_json keeps insertion order.
std::string JsonLine(const std::string& input, const ScanOutcome& o) {
    nlohmann::ordered_json j;
    const auto& r = o.reading;
    j["input"] = input;
    j["read"] = r.read;
    if (r.read) {
        j["code"] = r.code;
        j["answers"] = r.answers.answers;
        j["student_no"] = r.studentNo;
        if (isGraded(r)) {
            j["dogru"] = r.answers.dogru;
            j["yanlis"] = r.answers.yanlis;
            j["bos"] = r.answers.bos;
            j["net"] = r.answers.net;
            j["puan"] = r.answers.puan;
        }
        // Questions whose marks sit near the line, 1-based; there when they were judged.
        if (!r.review.questions.empty()) j["review"] = r.review.review;
    } else {
        j["reason"] = o.reason;
    }
    if (o.stream && r.read) j["frame"] = o.frame;
    if (!o.stream && r.read) j["try"] = o.rung;
    // Indent -1 keeps the object on one line. The replace handler puts U+FFFD for bytes that are
    // not valid UTF-8, as a file name may hold, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string WithReviewFigures(const std::string& jsonLine, const ScanOutcome& o) {
    if (o.reading.review.questions.empty()) return jsonLine;
    // Parsing into ordered_json keeps the existing keys in their order, and the new ones follow at
    // the end. Text that is not JSON makes parse throw.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(jsonLine);
    nlohmann::ordered_json fills = nlohmann::ordered_json::array(),
                           confidence = nlohmann::ordered_json::array();
    // Two decimals are all a reader of the figures needs.
    const auto round2 = [](double v) { return std::round(v * 100) / 100; };
    for (const auto& q : o.reading.review.questions) {
        // An explicit array, so that a question without fills gives [] and not null. Fills of
        // 0.034 and 0.916 become [0.03,0.92].
        nlohmann::ordered_json row = nlohmann::ordered_json::array();
        for (double f : q.fill) row.push_back(round2(f));
        fills.push_back(std::move(row));
        confidence.push_back(round2(q.confidence));
    }
    j["fills"] = std::move(fills);
    j["confidence"] = std::move(confidence);
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string CsvHeader() {
    return "input,read,code,answers,student_no,dogru,yanlis,bos,net,puan,frame,reason";
}

// Must stay in step with CsvHeader's twelve columns: a column added there needs a field in each
// branch here.
std::string CsvRow(const std::string& input, const ScanOutcome& o) {
    const auto& r = o.reading;
    std::string row = text::CsvField(input) + "," + (r.read ? "true" : "false") + ",";
    if (r.read) {
        row += text::CsvField(r.code) + "," + text::CsvField(r.answers.answers) + "," +
               text::CsvField(r.studentNo) + ",";
        // Ungraded rows still need the five fields dogru to puan, hence five commas.
        row += isGraded(r) ? std::to_string(r.answers.dogru) + "," +
                                 std::to_string(r.answers.yanlis) + "," +
                                 std::to_string(r.answers.bos) + "," + text::TwoDecimals(r.answers.net) +
                                 "," + text::TwoDecimals(r.answers.puan) + ","
                           : std::string(",,,,,");
    } else {
        // Eight commas leave code, answers, student_no and the five grade fields empty, so frame
        // and reason stay under their headings.
        row += ",,,,,,,,";
    }
    row += (o.stream && r.read ? std::to_string(o.frame) : "") + "," + text::CsvField(o.reason);
    return row;
}

std::string TextLine(const std::string& input, const ScanOutcome& o) {
    const auto& r = o.reading;
    if (!r.read) return input + ": not read (" + o.reason + ")";
    std::string line = input + ": code " + r.code;
    if (r.layout == nullptr) line += " (no layout)";
    if (isGraded(r))
        line += ", Doğru:" + std::to_string(r.answers.dogru) +
                " - Yanlış:" + std::to_string(r.answers.yanlis) +
                " - Boş:" + std::to_string(r.answers.bos) + ", net " +
                text::TwoDecimals(r.answers.net) + ", puan " + text::TwoDecimals(r.answers.puan);
    line += ", Öğrenci no:" + r.studentNo + ", answers \"" + r.answers.answers + "\"";
    if (!r.review.review.empty()) {
        line += ", review";
        for (int q : r.review.review) line += " " + std::to_string(q);
    }
    if (o.stream) line += ", frame " + std::to_string(o.frame);
    // Unlike the JSON line, which also gives try 0, this names the rung only when the first try
    // did not suffice.
    if (!o.stream && o.rung > 0) line += ", try " + std::to_string(o.rung);
    return line;
}

}  // namespace zenvor::cli
