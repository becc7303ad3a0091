/*
 * Turns a request path into the bytes and response headers of one file below a fixed root folder.
 * The constructor resolves that root once, and file() relies on its canonical form when it checks
 * that a resolved path still lies inside. file() screens the path segment by segment, follows
 * links, reads the file whole and then derives media type, caching rule and tag. No file content
 * is kept between calls, so each request reads the disk again.
 */
#include "app_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace zenvor::server {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, not characters: with root /srv/app, the path /srv/app2/x differs
// at "app2" and is refused. Both paths must already be canonical, since ".." would be compared
// like an ordinary name.
bool within(const fs::path& root, const fs::path& path) {
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end();
}

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 may be as plain char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    // An empty file inserts no characters, which sets failbit on out but not on in, so it yields
    // an empty string and not nullopt.
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

std::string weakTag(const fs::path& path, std::uintmax_t size) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec).time_since_epoch().count();
    std::ostringstream tag;
    // std::hex stays in force for both numbers, so a size of 4096 is written as 1000.
    tag << "W/\"" << std::hex << size << '-' << written << '"';
    return tag.str();
}

}  // namespace

std::string appContentType(std::string_view name) {
    static const std::array<std::pair<const char*, const char*>, 20> kTypes = {{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".map", "application/json; charset=utf-8"},
        {".webmanifest", "application/manifest+json; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain; charset=utf-8"},
        {".xml", "application/xml; charset=utf-8"},
        {".pdf", "application/pdf"},
    }};
    const std::string n = lower(name);
    // The dot belongs to each extension, so "a.mjs" does not match ".js" and the table's order
    // does not matter. A name that is only an extension, such as ".js", falls through to the
    // default.
    for (const auto& [ext, type] : kTypes)
        if (n.size() > std::string_view(ext).size() && n.ends_with(ext)) return type;
    return "application/octet-stream";
}

// Judges the part between the last "-" or "." of the stem and the extension: "index-4f3a9c1b.js"
// gives "4f3a9c1b", eight characters with digits and letters, so true. "app-settings.js" has no
// digit, and "index-4f3a9c1b.js.map" leaves only "js", so both are false.
bool hasContentHash(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view stem = name.substr(0, dot);
    const auto sep = stem.find_last_of("-.");
    if (sep == std::string_view::npos) return false;
    const std::string_view hash = stem.substr(sep + 1);
    bool digit = false, letter = false;
    for (char c : hash) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isdigit(u)) digit = true;
        else if (std::isalpha(u)) letter = true;
        else if (c != '_') return false;
    }
    return hash.size() >= 8 && digit && letter;
}

// Resolving here also fixes a relative `dir` to an absolute path, so a later change of working
// directory does not move the root.
AppFolder::AppFolder(const fs::path& dir) {
    std::error_code ec;
    root_ = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(root_, ec))
        throw std::invalid_argument("the application folder " + dir.string() + " is not a readable folder");
}

std::optional<AppFile> AppFolder::file(std::string_view relative) const {
    fs::path path = root_;
    std::size_t start = 0;
    // The "<=" lets an empty path or a trailing slash run one more round with an empty part, which
    // is skipped. For "a/b" start goes 0, 2, 4 and the loop ends.
    while (start <= relative.size()) {
        const auto end = std::min(relative.find('/', start), relative.size());
        const std::string_view part = relative.substr(start, end - start);
        // Hidden names cover "." and ".." too; a NUL or a backslash names nothing here.
        if (!part.empty()) {
            if (part.front() == '.' || part.find('\0') != std::string_view::npos ||
                part.find('\\') != std::string_view::npos)
                return std::nullopt;
            // A part holds no slash, so it is appended; an absolute operand would replace the
            // whole path instead.
            path /= std::string(part);
        }
        start = end + 1;
    }
    std::error_code ec;
    // A missing path is not refused yet: canonical() below reports it, as it does for a folder
    // without index.html.
    if (fs::is_directory(path, ec)) path /= "index.html";
    // The link's target, not the link, must lie inside the folder.
    const fs::path real = fs::canonical(path, ec);
    if (ec || !within(root_, real) || !fs::is_regular_file(real, ec)) return std::nullopt;
    const auto size = fs::file_size(real, ec);
    if (ec) return std::nullopt;
    auto body = readWhole(real);
    if (!body) return std::nullopt;

    AppFile out;
    // Type and caching follow the name that was asked for, while body and tag come from the link's
    // target.
    const std::string name = path.filename().string();
    out.body = std::move(*body);
    out.contentType = appContentType(name);
    out.cacheControl = hasContentHash(name) ? "public, max-age=31536000, immutable" : "no-cache";
    out.etag = weakTag(real, size);
    out.script = out.contentType.starts_with("text/javascript");
    return out;
}

}  // namespace zenvor::server
