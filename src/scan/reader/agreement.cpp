/*
 * Parses the agreement rule and applies it to a sliding window of frame readings. A frame that
 * reads is compared with the window's contents, itself included.
 */
#include "scan/reader/agreement.h"

#include <algorithm>
#include <cstdio>

namespace zenvor::scan {

std::optional<AgreementOptions> ParseAgreement(const std::string& text) {
    AgreementOptions o;
    int used = 0;
    // %n stores how many characters were consumed, so "3/5x" (3 of 4) fails here and in the branch
    // below.
    if (std::sscanf(text.c_str(), "%d/%d%n", &o.frames, &o.within, &used) == 2 &&
        used == static_cast<int>(text.size())) {
    } else if (std::sscanf(text.c_str(), "%d%n", &o.frames, &used) == 1 &&
               used == static_cast<int>(text.size())) {
        o.within = std::max(o.frames, 10);
    } else {
        return std::nullopt;
    }
    if (o.frames < 1 || o.within < o.frames) return std::nullopt;
    return o;
}

FrameAgreement::FrameAgreement(AgreementOptions options) : options_(options) {}

std::optional<SheetReading> FrameAgreement::add(SheetReading reading) {
    Seen seen;
    seen.read = reading.read;
    if (reading.read) {
        seen.code = reading.code;
        seen.answers = reading.answers.answers;
        seen.number = reading.numberText;
    }
    // Failed frames take a place too, so older readings age out while nothing reads.
    window_.push_back(std::move(seen));
    while (static_cast<int>(window_.size()) > options_.within) window_.pop_front();
    if (!reading.read) return std::nullopt;
    const Seen& now = window_.back();
    const auto alike = std::count_if(window_.begin(), window_.end(), [&](const Seen& s) {
        return s.read && s.code == now.code && s.answers == now.answers && s.number == now.number;
    });
    // The window is kept after agreement, so a following frame that reads alike is returned as
    // well.
    if (alike < options_.frames) return std::nullopt;
    return reading;
}

}  // namespace zenvor::scan
