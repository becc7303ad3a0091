#pragma once
// The working copy of the database: a writable copy of the packaged one, refreshed
// whenever the application ships a newer packaged copy.
#include <filesystem>

#include "platform/log.h"

namespace zenvor {

// Copies the packaged copy over the working copy when the working copy is missing or
// older (last-write time) than the packaged copy. Returns false, after logging an error
// naming the file, when a copy is needed and the packaged copy cannot be read or copied;
// the working copy is then left as it was.
bool PrepareWorkingCopy(const std::filesystem::path& packaged, const std::filesystem::path& working,
                        Log& log);

}  // namespace zenvor
