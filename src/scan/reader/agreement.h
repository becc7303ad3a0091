#pragma once
// Agreement across frames: from a stream of camera frames, a reading is taken only
// when enough frames close together read the same form code, answers and number, so
// one odd frame can never become a grade. With frames = 1 the first frame that reads
// is taken, as the reading rules do.
#include <deque>
#include <optional>
#include <string>

#include "scan/reader/read_sheet.h"

namespace zenvor::scan {

struct AgreementOptions {
    int frames = 2;   // readings that must agree (1: the first frame that reads)
    int within = 10;  // among this many consecutive frames, the newest included
};

// "N/M" (N readings within M frames) or "N" (within 10); nullopt for anything else or
// N < 1, M < N.
std::optional<AgreementOptions> ParseAgreement(const std::string& text);

class FrameAgreement {
public:
    explicit FrameAgreement(AgreementOptions options = {});

    // One frame's reading, read or not. The agreed reading (this frame's) once
    // `frames` of the last `within` frames read alike; nothing before that.
    std::optional<SheetReading> add(SheetReading reading);

private:
    struct Seen {
        bool read = false;
        std::string code, answers, number;
    };
    AgreementOptions options_;
    std::deque<Seen> window_;
};

}  // namespace zenvor::scan
