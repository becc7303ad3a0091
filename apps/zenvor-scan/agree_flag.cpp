/*
 * Carries one option from text to the run's agreement setting: adding it only stores the text, and
 * the check comes after parsing, once `exact` is known.
 */
#include "agree_flag.h"

namespace zenvor::cli {

void AddAgreeFlag(CLI::App& app, std::string& text) {
    app.add_option("--agree", text,
                   "video/camera: take a reading when N frames within M read alike, as N/M "
                   "(default 2/10; 1/1: the first frame that reads)");
}

std::optional<Refusal> ApplyAgreeFlag(const std::string& text, bool exact, ScanOptions& options) {
    // A given text wins over `exact`: 3/5 stays 3/5.
    if (text.empty()) {
        if (exact) options.agreement = {1, 1};
        return std::nullopt;
    }
    const auto parsed = scan::ParseAgreement(text);
    if (!parsed) return Refusal{"--agree " + text + ": give N/M, N frames of M alike, 1 <= N <= M"};
    options.agreement = *parsed;
    return std::nullopt;
}

}  // namespace zenvor::cli
