/*
 * Fetches the calls the stub page has recorded, one line of text for each, and empties the record
 * in the same step.
 */
#include "page_calls.h"

#include <cstdlib>
#include <sstream>

#include <emscripten.h>

namespace zenvor::wasm_test {
namespace {

// clang-format off
EM_JS(char*, js_take_calls, (), {
  var text = Module.platform.calls.map(function (c) {
    return c.map(function (a) { return typeof a === "string" ? a : JSON.stringify(a); }).join(" ");
  }).join("\n");
  Module.platform.calls = [];
  var n = lengthBytesUTF8(text) + 1;
  var p = _malloc(n);
  stringToUTF8(text, p, n);
  return p;
});
// clang-format on

}  // namespace

std::vector<std::string> TakePageCalls() {
    char* text = js_take_calls();
    std::vector<std::string> lines;
    std::istringstream in(text);
    // The script allocated this text with _malloc, so it is freed here; the stream already has its
    // own copy.
    std::free(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace zenvor::wasm_test
