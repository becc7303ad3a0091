/*
 * Reads typed values out of a finished result and chooses the engine for an address. The readers
 * all fetch their cell through at(), which checks the bounds, and then convert from whichever type
 * the cell holds.
 */
#include "engine.h"

#include <algorithm>
#include <charconv>

namespace zenvor::server::sql {

namespace {

// Parsing stops at the first character that does not fit, so "12abc" gives 12. Text without a
// leading number, or a number out of range, leaves 0.
template <class Number>
Number parsed(const std::string& text) {
    Number n{};
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

}  // namespace

const Value& Rows::at(std::size_t row, int column) const {
    // With no columns size() is 0, so every access throws.
    if (column < 0 || column >= columns_ || row >= size()) throw std::out_of_range("no such row or column");
    // Cells lie row after row in one vector: with 3 columns, row 2 column 1 is cell 7.
    return cells_[row * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
}

std::string Rows::text(std::size_t row, int column) const {
    const Value& v = at(row, column);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return {};
}

std::int64_t Rows::integer(std::size_t row, int column) const {
    const Value& v = at(row, column);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    // The cast drops the fraction, so 2.9 reads as 2.
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&v)) return parsed<std::int64_t>(*s);
    return 0;
}

double Rows::real(std::size_t row, int column) const {
    const Value& v = at(row, column);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* s = std::get_if<std::string>(&v)) return parsed<double>(*s);
    return 0;
}

bool Rows::isNull(std::size_t row, int column) const {
    return std::holds_alternative<std::monostate>(at(row, column));
}

// The match is case-sensitive, and any other spelling is opened as a SQLite file name.
bool isPostgresAddress(std::string_view address) {
    return address.starts_with("postgresql://") || address.starts_with("postgres://");
}

std::unique_ptr<Engine> openEngine(const std::string& address, const EngineOptions& options) {
    if (isPostgresAddress(address)) return openPostgresEngine(address, options);
    // The default of 32 becomes 8 here, while a smaller setting such as 4 is kept.
    return openSqliteEngine(address, std::min<std::size_t>(options.maxConnections, 8));
}

}  // namespace zenvor::server::sql
