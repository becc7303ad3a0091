#pragma once
// A log that keeps its lines, so tests can read what was written.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/log.h"

namespace zenvor {

class MemoryLog final : public Log {
public:
    struct Line {
        bool error;
        std::string text;
    };
    void info(std::string_view line) override { lines.push_back({false, std::string(line)}); }
    void error(std::string_view line) override { lines.push_back({true, std::string(line)}); }

    bool contains(std::string_view text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
            return l.text.find(text) != std::string::npos;
        });
    }
    std::vector<Line> lines;
};

}  // namespace zenvor
