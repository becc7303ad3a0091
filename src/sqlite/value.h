#pragma once
// Values read back from SQLite, typed by their storage class, and the table a query yields.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zenvor::sqlite {

using Blob = std::vector<std::uint8_t>;

// NULL, INTEGER (as a 32-bit signed integer), REAL, TEXT (UTF-8), BLOB.
using Value = std::variant<std::monostate, std::int32_t, double, std::string, Blob>;

// A value as text: integers in decimal, text as stored, NULL and BLOB as "".
std::string textOf(const Value& value);

// The result of one statement: column names, then the rows in stepping order.
struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;

    // Index of a column by name (ASCII case-insensitive, as SQLite names are); none when absent.
    std::optional<std::size_t> column(std::string_view name) const;
    // The value of a named column in a row; NULL when the column is absent.
    const Value& at(std::size_t row, std::string_view name) const;
};

}  // namespace zenvor::sqlite
