#pragma once
// The item analysis as one self-contained HTML page: styles and SVG charts inline,
// no script and nothing fetched, laid out for a phone as well as a desktop.
#include <string>

#include "analysis/item_analysis.h"

namespace zenvor::analysis {

struct ReportHeading {
    std::string title = "Item analysis";  // the page's heading (e.g. the test's name)
    std::string subtitle;                 // a line under it (e.g. where the sheets came from)
};

std::string HtmlReport(const ItemAnalysis& analysis, const ReportHeading& heading);

// `text` with &, <, >, " and ' written as entities.
std::string EscapeHtml(const std::string& text);

}  // namespace zenvor::analysis
