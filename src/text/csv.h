#pragma once
// One cell of a CSV table (RFC 4180) that a teacher opens in a spreadsheet.
#include <string>
#include <string_view>

namespace zenvor::text {

// The cell in double quotes, a quote inside doubled, so a comma, quote or line break
// stays inside its cell. A text that a spreadsheet would take for a formula (one that
// starts with =, +, -, @, a tab or a carriage return; a file may be named so) gets a
// leading apostrophe, which spreadsheets show as text and never run.
std::string CsvField(std::string_view text);

}  // namespace zenvor::text
