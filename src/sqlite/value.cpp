/*
 * Turns stored values into text and finds table cells by column name, with NULL standing in for a
 * missing cell.
 */
#include "sqlite/value.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace zenvor::sqlite {

namespace {
bool sameName(std::string_view a, std::string_view b) {
    // The four-iterator form also compares lengths, so "il" does not match "ilce".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}
// at() returns a reference, so its NULL must be an object that outlives the call.
const Value kNull{};
}  // namespace

std::string textOf(const Value& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* d = std::get_if<double>(&value)) {
        char text[32];
        // Seventeen significant digits let any double be read back exactly; 0.1 becomes
        // 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.17g", *d);
        return text;
    }
    return {};
}

std::optional<std::size_t> Table::column(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameName(columns[i], name)) return i;
    return std::nullopt;
}

const Value& Table::at(std::size_t row, std::string_view name) const {
    auto i = column(name);
    if (!i || row >= rows.size() || *i >= rows[row].size()) return kNull;
    return rows[row][*i];
}

}  // namespace zenvor::sqlite
