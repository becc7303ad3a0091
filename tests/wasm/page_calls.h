#pragma once
// What the core said to the stub page (stub_page.js), for the tests.
#include <string>
#include <vector>

namespace zenvor::wasm_test {

// Every recorded call as "name arg1 arg2 ...", oldest first; clears the record.
std::vector<std::string> TakePageCalls();

}  // namespace zenvor::wasm_test
