#pragma once
// The files of a built web application, served below /app/: what a request path
// names inside the folder, its media type and how long a browser may keep it.
// Nothing outside the folder is ever named, through ".." or through a symlink.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenvor::server {

inline constexpr const char* kAppPrefix = "/app/";

struct AppFile {
    std::string body;
    std::string contentType;
    std::string cacheControl;  // "no-cache" (asked again each time), or a year for hashed names
    std::string etag;          // weak validator of size and modification time
    bool script = false;       // JavaScript: may register a service worker for all of /app/
};

class AppFolder {
public:
    // Throws std::invalid_argument when `dir` is not a readable folder.
    explicit AppFolder(const std::filesystem::path& dir);

    // `relative` is the decoded request path after "/app/"; empty names the index.
    // A folder names its index.html. Empty for anything missing, hidden (a name
    // starting with "."), not a regular file, or outside the folder.
    std::optional<AppFile> file(std::string_view relative) const;

private:
    std::filesystem::path root_;  // canonical
};

// The media type by file name; unknown kinds are application/octet-stream.
std::string appContentType(std::string_view name);
// True for a name carrying a build's content hash ("index-4f3a9c1b.js"), which
// never changes its bytes and may be kept for a year.
bool hasContentHash(std::string_view name);

}  // namespace zenvor::server
