#include "catalogue/working_copy.h"

#include <string>
#include <system_error>

namespace zenvor {

namespace fs = std::filesystem;

namespace {

bool needsCopy(const fs::path& packaged, const fs::path& working) {
    std::error_code ec;
    if (!fs::exists(working, ec)) return true;
    if (!fs::is_regular_file(packaged, ec)) return false;
    const auto packagedTime = fs::last_write_time(packaged, ec);
    if (ec) return false;
    const auto workingTime = fs::last_write_time(working, ec);
    return !ec && packagedTime > workingTime;
}

// A journal left by an interrupted transaction on the old file would be replayed onto
// the new one, so it goes with the file it belongs to.
void removeCompanions(const fs::path& working) {
    std::error_code ec;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(fs::path(working).concat(suffix), ec);
}

}  // namespace

bool PrepareWorkingCopy(const fs::path& packaged, const fs::path& working, Log& log) {
    if (!needsCopy(packaged, working)) return true;
    std::error_code ec;
    if (!fs::is_regular_file(packaged, ec)) {
        log.error("packaged database not found: " + packaged.string());
        return false;
    }
    // Copied beside the target and renamed, so an interrupted copy never looks like a
    // newer working copy.
    const fs::path temporary = fs::path(working).concat(".copy");
    fs::create_directories(working.parent_path(), ec);
    if (!fs::copy_file(packaged, temporary, fs::copy_options::overwrite_existing, ec)) {
        log.error("cannot copy the packaged database " + packaged.string() + ": " + ec.message());
        fs::remove(temporary, ec);
        return false;
    }
    removeCompanions(working);
    fs::rename(temporary, working, ec);
    if (ec) {
        log.error("cannot replace the working database " + working.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace zenvor
