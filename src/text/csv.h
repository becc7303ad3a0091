#pragma once
// One cell of a CSV table (RFC 4180) that a teacher opens in a spreadsheet.
#include <string>
#include <string_view>

namespace zenvor::text {

// The cell in double quotes, a quote inside doubled, so a comma, quote or line break
// stays inside its cell.
std::string CsvField(std::string_view text);

}  // namespace zenvor::text
