#include "analysis/csv_report.h"

#include <cctype>

#include "text/csv.h"
#include "text/decimal.h"

namespace zenvor::analysis {
namespace {

// A key character that is not a plain letter is quoted, so a comma or quote cannot
// shift the columns.
std::string KeyField(char key) {
    if (std::isalpha(static_cast<unsigned char>(key))) return std::string(1, key);
    return text::CsvField(std::string(1, key));
}

}  // namespace

std::string CsvReport(const ItemAnalysis& analysis) {
    std::string out =
        "question,key,right,share_right,discrimination,point_biserial,A,B,C,D,E,blank,double\n";
    for (const QuestionStats& q : analysis.questions) {
        out += std::to_string(q.number) + "," + KeyField(q.key) + "," +
               std::to_string(q.right) + "," + text::Fixed(q.shareRight, 3) + "," +
               text::FixedOr(q.discrimination, 3, "") + "," + text::FixedOr(q.pointBiserial, 3, "");
        for (int n : q.chosen) out += "," + std::to_string(n);
        out += "," + std::to_string(q.blank) + "," + std::to_string(q.doubleMark) + "\n";
    }
    return out;
}

}  // namespace zenvor::analysis
