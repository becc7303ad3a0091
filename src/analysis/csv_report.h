#pragma once
// The per-question figures of an item analysis as a CSV table, one row per question,
// for a spreadsheet. Undefined figures are empty fields.
#include <string>

#include "analysis/item_analysis.h"

namespace zenvor::analysis {

// Header "question,key,right,share_right,discrimination,point_biserial,A,B,C,D,E,
// blank,double", then one row per question; shares and correlations with 3 decimals.
std::string CsvReport(const ItemAnalysis& analysis);

}  // namespace zenvor::analysis
