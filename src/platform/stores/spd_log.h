#pragma once
// The diagnostic log on spdlog: stderr, or a file, at two levels.
#include <filesystem>
#include <memory>

#include "platform/log.h"
#include "platform/stores/user_folders.h"

namespace spdlog { class logger; }

namespace zenvor {

struct SpdLogOptions {
    // Lines are appended to this file; empty writes them to stderr.
    std::filesystem::path file;
    // Drops the information lines and keeps the errors.
    bool quiet = false;
};

class SpdLog final : public Log {
public:
    // A file that cannot be opened falls back to stderr, with an error line saying so.
    explicit SpdLog(SpdLogOptions options = {});
    ~SpdLog() override;

    // <state folder>/zenvor.log, for callers that want a file.
    static std::filesystem::path defaultFile(const EnvLookup& env);

    void info(std::string_view line) override;
    void error(std::string_view line) override;

private:
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace zenvor
