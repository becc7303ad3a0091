#pragma once
// A sheet reading as JSON, for comparing the wasm build's readings with the native
// build's on the same frames: everything the screens use of a reading, and a digest
// of the corrected sheet they show.
#include <nlohmann/json.hpp>

#include "scan/reader/read_sheet.h"

namespace zenvor::wasm_test {

nlohmann::json ReadingJson(const scan::SheetReading& reading);

// The options the fixture's frames are read with: the key of the frame's layout (all
// "A"), review on, guard on.
scan::ReadOptions FixtureOptions(int questions);

}  // namespace zenvor::wasm_test
