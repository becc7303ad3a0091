#pragma once
// The item analysis as one self-contained HTML page: styles and SVG charts inline,
// no script and nothing fetched, laid out for a phone as well as a desktop.
#include <string>

#include "analysis/item_analysis.h"
#include "analysis/report_words.h"

namespace zenvor::analysis {

struct ReportHeading {
    std::string title;     // the page's heading (e.g. the test's name); empty: the words' own
    std::string subtitle;  // a line under it (e.g. where the sheets came from)
    const ReportWords* words = &EnglishWords();  // the page's language
};

std::string HtmlReport(const ItemAnalysis& analysis, const ReportHeading& heading);

}  // namespace zenvor::analysis
