#pragma once
// --agree N/M: a video or camera gives its reading once N frames within M read the
// same code, answers and number (2/10 by default; 1/1 takes the first frame that
// reads, as --exact does).
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "cli_usage.h"
#include "scan_input.h"

namespace zenvor::cli {

void AddAgreeFlag(CLI::App& app, std::string& text);

// Sets options.agreement from the flag's text (empty: the default, or 1/1 when
// `exact`); the refusal when it is no N/M.
std::optional<Refusal> ApplyAgreeFlag(const std::string& text, bool exact, ScanOptions& options);

}  // namespace zenvor::cli
