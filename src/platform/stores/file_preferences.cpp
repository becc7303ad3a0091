/*
 * Holds the preferences in a map filled at construction, and answers reads from it. A change goes
 * through save(), which rewrites the whole JSON file by atomic replacement. dirty_ means that the
 * map may be ahead of the file: save() raises it first and lowers it only after a successful
 * write, so a failed save is tried again by the next set(), remove() or flush().
 */
#include "platform/stores/file_preferences.h"

#include <nlohmann/json.hpp>

#include "platform/stores/atomic_file.h"

namespace zenvor {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The stored form: a JSON object whose members are all texts. Anything else is
// refused whole, so that a hand-edited file is never half dropped by the next write.
std::optional<std::map<std::string, std::string, std::less<>>> parsePreferences(const std::string& bytes) {
    json doc = json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    // A parse error yields a discarded value rather than an exception, and is_object() is false
    // for that too, so one test covers both cases.
    if (!doc.is_object()) return std::nullopt;
    std::map<std::string, std::string, std::less<>> values;
    for (auto& [key, value] : doc.items()) {
        if (!value.is_string()) return std::nullopt;
        values.emplace(key, value.get<std::string>());
    }
    return values;
}

}  // namespace

FilePreferences::FilePreferences(fs::path file, Log& log) : file_(std::move(file)), log_(log) {
    load();
}

fs::path FilePreferences::defaultPath(const EnvLookup& env) {
    return userConfigFolder(env) / "preferences.json";
}

void FilePreferences::load() {
    ReadResult read = readWholeFile(file_);
    // No file is the normal first run: nothing is logged and nothing needs setting aside.
    if (read.status == ReadResult::Status::Missing) return;
    if (read.status == ReadResult::Status::Failed) {
        log_.error("Preferences: " + read.error + "; starting with no preferences");
        setAsidePending_ = true;
        return;
    }
    auto values = parsePreferences(read.bytes);
    if (!values) {
        log_.error("Preferences: " + file_.string() +
                   " is not a JSON object of texts; starting with no preferences, the file "
                   "is kept as .corrupt before the next write");
        setAsidePending_ = true;
        return;
    }
    values_ = std::move(*values);
}

std::optional<std::string> FilePreferences::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void FilePreferences::set(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    // An unchanged value costs no disk write. While dirty_ is set, though, even the same value
    // goes on to save(), which gives the earlier failed write another chance.
    if (it != values_.end() && it->second == value && !dirty_) return;
    values_.insert_or_assign(std::string(key), std::string(value));
    save();
}

void FilePreferences::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end() && !dirty_) return;
    if (it != values_.end()) values_.erase(it);
    save();
}

void FilePreferences::flush() {
    if (dirty_) {
        save();
        return;
    }
    // With dirty_ clear, there is nothing left to write, so syncing the file is enough. It also
    // succeeds when no preference was ever stored, as a missing file is no error there.
    if (auto r = syncFile(file_); !r) log_.error("Preferences: " + r.error);
}

void FilePreferences::save() {
    dirty_ = true;
    if (setAsidePending_) {
        std::error_code ec;
        if (fs::exists(file_, ec)) {
            std::string error;
            auto kept = setAside(file_, &error);
            if (!kept) {
                // Writing now would destroy the only copy of the unreadable file.
                log_.error("Preferences: " + error + "; changes are kept in memory only");
                // dirty_ and setAsidePending_ both stay set, so the next save tries the move
                // again.
                return;
            }
            log_.info("Preferences: the unreadable file is kept as " + kept->string());
        }
        // Cleared even if the write below fails: the unreadable file no longer has this name, so a
        // later save has nothing left to protect.
        setAsidePending_ = false;
    }
    json doc = json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    // Replacement characters rather than an exception for texts that are not UTF-8.
    std::string bytes = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    if (auto r = writeFileAtomically(file_, bytes, 0600); !r) {
        log_.error("Preferences: " + r.error);
        return;
    }
    dirty_ = false;
}

}  // namespace zenvor
