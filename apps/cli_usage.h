#pragma once
// What every tool's command line shares: how a bad command line ends (CLI11's message,
// then exit code 2 as each --help says, 0 for --help and --version, never CLI11's own
// numbers), --version, the checks of number options, and how a check that CLI11 cannot
// make reports what it refuses.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <CLI/CLI.hpp>

#ifndef ZENVOR_VERSION
#define ZENVOR_VERSION "unknown"
#endif

namespace zenvor::cli {

// The project's version, as --version prints it.
inline constexpr const char* kVersion = ZENVOR_VERSION;

// nullopt when the run should go on; otherwise the exit code to return.
inline std::optional<int> ParseOrExit(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    return std::nullopt;
}

// --version prints "<tool> <version>" and ends with 0.
inline void AddVersionFlag(CLI::App& app, const std::string& tool) {
    app.set_version_flag("--version", tool + " " + kVersion, "print the version and end");
}

// What a check of the command line refuses: the message names the option, the value
// and the limit. Every check that CLI11 cannot make itself returns either nothing
// (std::optional<Refusal>) or, when it also works out a value, a Checked<T>.
struct Refusal {
    std::string message;
};

template <class T>
class Checked {
public:
    Checked(T value) : state_(std::move(value)) {}
    Checked(Refusal refusal) : state_(std::move(refusal)) {}
    bool ok() const { return std::holds_alternative<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    const Refusal& refusal() const { return std::get<Refusal>(state_); }

private:
    std::variant<T, Refusal> state_;
};

// Prints "<tool>: <message>" on standard error; returns the usage exit code, 2.
inline int Refuse(const char* tool, const Refusal& refusal) {
    std::fprintf(stderr, "%s: %s\n", tool, refusal.message.c_str());
    return 2;
}

// A number as the messages show it: no trailing zeros.
inline std::string ShownNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// A number option from `low` to `high`; nan, infinities and what is no number are
// refused with the limits in the message. `whole` also refuses fractions.
inline CLI::Validator NumberIn(double low, double high, bool whole = false) {
    const std::string range = "from " + ShownNumber(low) + " to " + ShownNumber(high);
    const std::string kind = whole ? "a whole number " : "a number ";
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0;
            const bool parsed = CLI::detail::lexical_cast(text, v);
            if (!parsed || !std::isfinite(v) || (whole && v != std::floor(v)))
                return text + " is not " + kind + range;
            if (v < low || v > high) return text + " is out of range: give " + kind + range;
            return {};
        },
        whole ? range + ", whole" : range);
}

inline CLI::Validator WholeNumberIn(double low, double high) { return NumberIn(low, high, true); }

// A number option whose range a later check knows (it depends on other options):
// here only nan, infinities and what is no number are refused, with `limit` said.
inline CLI::Validator FiniteNumber(const std::string& limit) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0;
            if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v))
                return text + " is not a number: give one " + limit;
            return {};
        },
        limit);
}

}  // namespace zenvor::cli
