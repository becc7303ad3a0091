/*
 * Builds the settings in three layers: the values a new Settings starts with, then the JSON file,
 * then the environment. One table of fields drives both later layers, and the type of each member
 * pointer decides how its value is read. A value that does not fit is logged and skipped, so the
 * one from the layer below stays. For example, with httpTimeoutMs 5000 in the file, the variable
 * set to "8000" gives 8000, while "abc" leaves 5000.
 */
#include "state/settings.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>


namespace zenvor {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Member = std::variant<std::string Settings::*, long Settings::*, bool Settings::*>;

struct Field {
    const char* fileKey;   // member name in the settings file
    const char* variable;  // environment variable
    Member member;
    bool baseAddress;      // a server base address: trailing slashes are dropped
};

// A row here is enough for a setting to be read from both the file and the environment. The table
// is built on the first call and shared afterwards.
const std::vector<Field>& fields() {
    static const std::vector<Field> all = {
        {"mainUrl", "ZENVOR_MAIN_URL", &Settings::mainUrl, true},
        {"reportUrl", "ZENVOR_REPORT_URL", &Settings::reportUrl, true},
        {"scoreUrl", "ZENVOR_SCORE_URL", &Settings::scoreUrl, true},
        {"studentUrl", "ZENVOR_STUDENT_URL", &Settings::studentUrl, true},
        {"institutionCode", "ZENVOR_INSTITUTION", &Settings::institutionCode, false},
        {"appKey", "ZENVOR_APP_KEY", &Settings::appKey, false},
        {"website", "ZENVOR_WEBSITE", &Settings::website, false},
        {"excelExportUrl", "ZENVOR_EXCEL_EXPORT_URL", &Settings::excelExportUrl, false},
        {"pdfExportUrl", "ZENVOR_PDF_EXPORT_URL", &Settings::pdfExportUrl, false},
        {"camera", "ZENVOR_CAMERA", &Settings::camera, false},
        {"httpConnectTimeoutMs", "ZENVOR_HTTP_CONNECT_TIMEOUT_MS", &Settings::httpConnectTimeoutMs, false},
        {"httpTimeoutMs", "ZENVOR_HTTP_TIMEOUT_MS", &Settings::httpTimeoutMs, false},
        {"httpMaxReplyBytes", "ZENVOR_HTTP_MAX_REPLY_BYTES", &Settings::httpMaxReplyBytes, false},
        {"misreadGuard", "ZENVOR_MISREAD_GUARD", &Settings::misreadGuard, false},
        {"frameAgreement", "ZENVOR_FRAME_AGREEMENT", &Settings::frameAgreement, false},
    };
    return all;
}

// Paths such as the sign-in path begin with a slash, so a base address ending in one would double
// it when joined. "host//" becomes "host", and "/" becomes empty.
std::string withoutTrailingSlashes(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::optional<long> parsePositive(std::string_view text) {
    long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end check refuses trailing characters, so "30s" fails although 30 was parsed. Empty text
    // and numbers too large for long fail through ec, and "0" and "-5" through the last test.
    if (ec != std::errc() || end != text.data() + text.size() || v <= 0) return std::nullopt;
    return v;
}

// The words match exactly, in lower case: "TRUE" or an empty text gives no value.
std::optional<bool> parseFlag(std::string_view text) {
    if (text == "1" || text == "true" || text == "on" || text == "yes") return true;
    if (text == "0" || text == "false" || text == "off" || text == "no") return false;
    return std::nullopt;
}

// Applies one value from the file; false when its type does not fit the field.
bool applyJson(Settings& s, const Field& f, const json& v) {
    if (auto* text = std::get_if<std::string Settings::*>(&f.member)) {
        if (!v.is_string()) return false;
        s.*(*text) = f.baseAddress ? withoutTrailingSlashes(v.get<std::string>()) : v.get<std::string>();
        return true;
    }
    if (auto* number = std::get_if<long Settings::*>(&f.member)) {
        // A number written with a fraction, such as 5000.0, is not an integer to the JSON library
        // and is refused, as are 0 and negative numbers.
        if (!v.is_number_integer() || v.get<long>() <= 0) return false;
        s.*(*number) = v.get<long>();
        return true;
    }
    // Only JSON true and false count here; 1 or "true" is refused, unlike in the environment.
    if (!v.is_boolean()) return false;
    s.*std::get<bool Settings::*>(f.member) = v.get<bool>();
    return true;
}

// Applies one environment value; false when it cannot be read as the field's type.
bool applyText(Settings& s, const Field& f, const std::string& v) {
    if (auto* text = std::get_if<std::string Settings::*>(&f.member)) {
        // An empty variable is a valid text and clears the field, whereas an empty number or flag
        // is refused below.
        s.*(*text) = f.baseAddress ? withoutTrailingSlashes(v) : v;
        return true;
    }
    if (auto* number = std::get_if<long Settings::*>(&f.member)) {
        auto n = parsePositive(v);
        if (!n) return false;
        s.*(*number) = *n;
        return true;
    }
    auto flag = parseFlag(v);
    if (!flag) return false;
    s.*std::get<bool Settings::*>(f.member) = *flag;
    return true;
}

void applyFile(Settings& s, const fs::path& file, Log& log) {
    std::error_code ec;
    // A missing file is normal and is not logged. With the error code overload, a path that cannot
    // be examined counts as missing instead of throwing.
    if (!fs::exists(file, ec)) return;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        log.error("Settings: cannot read " + file.string() + "; using the defaults");
        return;
    }
    json doc = json::parse(bytes.str(), nullptr, false);
    if (!doc.is_object()) {
        log.error("Settings: " + file.string() + " is not a JSON object; using the defaults");
        return;
    }
    // The loop goes by the table, not by the document, so unknown members in the file pass without
    // a message.
    for (const Field& f : fields()) {
        auto it = doc.find(f.fileKey);
        if (it != doc.end() && !applyJson(s, f, *it))
            log.error("Settings: ignored \"" + std::string(f.fileKey) + "\" in " + file.string() +
                      ": wrong type");
    }
}

void applyEnvironment(Settings& s, const EnvLookup& env, Log& log) {
    for (const Field& f : fields()) {
        auto v = env(f.variable);
        // An unset variable is skipped silently and leaves the value from the file or the default.
        if (v && !applyText(s, f, *v))
            log.error("Settings: ignored " + std::string(f.variable) + "=\"" + *v + "\"");
    }
}

}  // namespace

fs::path settingsPath(const EnvLookup& env) {
    // An empty ZENVOR_SETTINGS counts as unset, so the file in the user's configuration folder is
    // used.
    if (auto p = env("ZENVOR_SETTINGS"); p && !p->empty()) return *p;
    return userConfigFolder(env) / "settings.json";
}

Settings loadSettings(const EnvLookup& env, Log& log) { return loadSettings(settingsPath(env), env, log); }

Settings loadSettings(const fs::path& file, const EnvLookup& env, Log& log) {
    Settings s;
    applyFile(s, file, log);
    // Must come after the file, because the later layer wins; it also runs when the file was
    // missing or rejected.
    applyEnvironment(s, env, log);
    return s;
}

}  // namespace zenvor
