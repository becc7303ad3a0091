/*
 * Holds preferences in a map that tests can also fill or inspect directly; writes are visible at
 * once, without a flush.
 */
#pragma once
// In-memory preferences for tests; counts flushes.
#include <map>
#include <string>

#include "platform/preferences.h"

namespace zenvor {

class MemoryPreferences final : public Preferences {
public:
    std::optional<std::string> get(std::string_view key) const override {
        auto it = values.find(std::string(key));
        // Only an absent key gives nullopt; a stored empty value comes back as an empty string.
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void set(std::string_view key, std::string_view value) override {
        values[std::string(key)] = std::string(value);
    }
    void remove(std::string_view key) override { values.erase(std::string(key)); }
    void flush() override { ++flushes; }

    std::map<std::string, std::string> values;
    int flushes = 0;
};

}  // namespace zenvor
