/*
 * Binds two switches to a ReviewFlags by reference: the parser writes into it while parsing, so it
 * must outlive the parse and be applied only afterwards.
 */
#include "review_flags.h"

namespace zenvor::cli {

void AddReviewFlags(CLI::App& app, ReviewFlags& flags) {
    app.add_flag("--fills", flags.fills,
                 "JSON: add each question's bubble fills (0 paper to 1 black) and confidence");
    app.add_flag("--no-review", flags.noReview,
                 "no review list: questions with marks near the line are not singled out");
}

void ApplyReviewFlags(const ReviewFlags& flags, bool exact, scan::ReadOptions& read) {
    read.review.enabled = !(flags.noReview || exact);
}

}  // namespace zenvor::cli
