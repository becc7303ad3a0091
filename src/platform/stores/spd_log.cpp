/*
 * Writes log lines through one spdlog logger chosen in the constructor: the file when its folder
 * and sink can be made, else stderr. The pattern, level and flushing are set after that choice, so
 * they apply to either, and the other methods can rely on logger_ being set.
 */
#include "platform/stores/spd_log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "platform/stores/atomic_file.h"

namespace zenvor {

namespace {

std::shared_ptr<spdlog::logger> stderrLogger() {
    return std::make_shared<spdlog::logger>("zenvor", std::make_shared<spdlog::sinks::stderr_sink_mt>());
}

}  // namespace

SpdLog::SpdLog(SpdLogOptions options) {
    std::string fileError;
    if (!options.file.empty()) {
        try {
            // Thrown as spdlog's own exception so that a folder that cannot be made and a file
            // that cannot be opened share one fallback.
            if (auto r = ensureFolder(options.file.parent_path()); !r) throw spdlog::spdlog_ex(r.error);
            logger_ = std::make_shared<spdlog::logger>(
                "zenvor", std::make_shared<spdlog::sinks::basic_file_sink_mt>(options.file.string()));
        } catch (const spdlog::spdlog_ex& e) {
            fileError = e.what();
        }
    }
    if (!logger_) logger_ = stderrLogger();
    // Not registered with spdlog's global registry: each SpdLog owns its logger.
    logger_->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    logger_->set_level(options.quiet ? spdlog::level::err : spdlog::level::info);
    // Lines reach the file at once, so a crash loses none of them.
    logger_->flush_on(spdlog::level::info);
    // Reported only now, when a working logger exists; the error level passes the quiet setting
    // too.
    if (!fileError.empty()) error("Log: cannot write to " + options.file.string() + ": " + fileError);
}

SpdLog::~SpdLog() { logger_->flush(); }

std::filesystem::path SpdLog::defaultFile(const EnvLookup& env) {
    return userStateFolder(env) / "zenvor.log";
}

void SpdLog::info(std::string_view line) {
    // Passed as a text view, not as a format string, so braces in a line are printed as they
    // stand.
    logger_->log(spdlog::level::info, spdlog::string_view_t(line.data(), line.size()));
}

void SpdLog::error(std::string_view line) {
    logger_->log(spdlog::level::err, spdlog::string_view_t(line.data(), line.size()));
}

}  // namespace zenvor
