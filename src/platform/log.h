#pragma once
// The diagnostic log: plain text lines for developers, at two levels.
#include <string_view>

namespace zenvor {

class Log {
public:
    virtual ~Log() = default;
    virtual void info(std::string_view line) = 0;
    virtual void error(std::string_view line) = 0;
};

// A log that drops every line; for callers that have nothing to say to.
class NullLog final : public Log {
public:
    void info(std::string_view) override {}
    void error(std::string_view) override {}
};

}  // namespace zenvor
