#pragma once
// The plain stored preferences: one JSON object of texts in the user's configuration
// folder, rewritten atomically on every change.
#include <filesystem>
#include <map>
#include <string>

#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/stores/user_folders.h"

namespace zenvor {

class FilePreferences final : public KeyValueStore {
public:
    // Loads `file` now. A missing file is an empty store; a file that cannot be read
    // as preferences is logged, treated as empty and set aside (kept as
    // "<file>.corrupt") before the first write replaces it.
    FilePreferences(std::filesystem::path file, Log& log);

    // <configuration folder>/preferences.json
    static std::filesystem::path defaultPath(const EnvLookup& env);

    std::optional<std::string> get(std::string_view key) const override;
    // Each change is on disk when the call returns; a failed write is logged and
    // retried by the next change or flush().
    void set(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;
    void flush() override;

    const std::filesystem::path& path() const { return file_; }
    // True while a file that could not be read waits to be set aside.
    bool unreadableFileKept() const { return setAsidePending_; }

private:
    void load();
    void save();

    std::filesystem::path file_;
    Log& log_;
    std::map<std::string, std::string, std::less<>> values_;
    bool setAsidePending_ = false;
    bool dirty_ = false;
};

}  // namespace zenvor
