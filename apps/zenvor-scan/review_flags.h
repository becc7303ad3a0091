#pragma once
// The review list on the command line: "review" in every JSON line and the review
// questions circled in their own colour on --annotate pictures by default; --fills
// adds the per-question fill figures; --no-review (and --exact) leave it all out.
#include <CLI/CLI.hpp>

#include "scan/reader/read_sheet.h"

namespace zenvor::cli {

struct ReviewFlags {
    bool fills = false;     // --fills: "fills" and "confidence" in the JSON lines
    bool noReview = false;  // --no-review
};

void AddReviewFlags(CLI::App& app, ReviewFlags& flags);

// Switches the review stage off for --no-review, or when `exact` (the rules alone).
void ApplyReviewFlags(const ReviewFlags& flags, bool exact, scan::ReadOptions& read);

}  // namespace zenvor::cli
