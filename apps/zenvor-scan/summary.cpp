/*
 * Joins the counts into one sentence, adding the upload and skipped parts only when they are above
 * zero.
 */
#include "summary.h"

namespace zenvor::cli {

std::string SummaryLine(const Summary& s) {
    std::string line = "zenvor-scan: " + std::to_string(s.read) + " read, " +
                       std::to_string(s.notRead) + " not read";
    // Skipped files do not count here, so a folder holding only such files gets both this note and
    // the skipped count.
    if (s.read + s.notRead == 0) line += " (no images, PDFs or videos in the inputs)";
    if (s.uploadFailed > 0) line += ", " + std::to_string(s.uploadFailed) + " not uploaded";
    if (s.uploadWaiting > 0)
        line += ", " + std::to_string(s.uploadWaiting) + " waiting in the outbox for the network";
    if (s.skipped > 0)
        line += "; " + std::to_string(s.skipped) + (s.skipped == 1 ? " file" : " files") +
                " in the folders skipped (no image, PDF or video)";
    return line;
}

}  // namespace zenvor::cli
