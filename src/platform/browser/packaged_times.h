#pragma once
// The page's copy of the packaged files is made when the page loads, so each would
// look as new as the visit, newer than any working copy made from it (the catalogue's
// working copy would be replaced by the packaged one at every start, and an update
// lost). The build writes NAME.time beside NAME with NAME's own time, in seconds since
// 1970; this gives the files those times back.
#include <filesystem>

#include "platform/log.h"

namespace zenvor::browser {

// Every NAME.time in `folder` sets NAME's modification time; a bad one is logged and
// left alone. Returns how many files got their times back.
int RestorePackagedTimes(const std::filesystem::path& folder, Log& log);

}  // namespace zenvor::browser
