#include "platform/browser/packaged_times.h"

#include <fstream>
#include <string>

#include <emscripten.h>

namespace zenvor::browser {
namespace {

// Through the page's file system itself, with a Date, which both its memory file
// system (milliseconds) and Node's (the tests; a number there is read as seconds) take.
// clang-format off
EM_JS(int, js_set_mtime, (const char* path, double milliseconds), {
  try { var when = new Date(milliseconds); FS.utime(UTF8ToString(path), when, when); return 1; } catch (e) { return 0; }
});
// clang-format on

}  // namespace

int RestorePackagedTimes(const std::filesystem::path& folder, Log& log) {
    namespace fs = std::filesystem;
    int restored = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const fs::path stamp = it->path();
        if (stamp.extension() != ".time") continue;
        const fs::path file = fs::path(stamp).replace_extension();
        std::ifstream in(stamp);
        long long seconds = -1;
        if (!(in >> seconds) || seconds < 0 || !fs::is_regular_file(file, error)) {
            log.error("packaged times: " + stamp.filename().string() + " names no file or holds no time");
            continue;
        }
        if (js_set_mtime(file.c_str(), static_cast<double>(seconds) * 1000) == 0) {
            log.error("packaged times: cannot set the time of " + file.filename().string());
            continue;
        }
        ++restored;
    }
    return restored;
}

}  // namespace zenvor::browser
