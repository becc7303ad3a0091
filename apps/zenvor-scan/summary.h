#pragma once
// The last line of a run, on standard error: how many inputs were read, how many not,
// and what the folders held that was no input.
#include <cstddef>
#include <string>

namespace zenvor::cli {

struct Summary {
    std::size_t read = 0;
    std::size_t notRead = 0;
    std::size_t skipped = 0;       // files in folders that are no image, PDF or video
    std::size_t uploadFailed = 0;  // read, but the server refused them
    std::size_t uploadWaiting = 0; // read and kept in the outbox until the network is back
};

std::string SummaryLine(const Summary& summary);

}  // namespace zenvor::cli
