#pragma once
// How every tool ends on a bad command line: CLI11's message, then exit code 2 as
// each --help says (0 for --help itself), never CLI11's own numbers.
#include <optional>

#include <CLI/CLI.hpp>

namespace zenvor::cli {

// nullopt when the run should go on; otherwise the exit code to return.
inline std::optional<int> ParseOrExit(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    return std::nullopt;
}

}  // namespace zenvor::cli
