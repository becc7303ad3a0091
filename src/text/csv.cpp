/*
 * Builds the cell in one pass: =a"b becomes "'=a""b", with the apostrophe inside the opening
 * quote.
 */
#include "text/csv.h"

namespace zenvor::text {

std::string CsvField(std::string_view text) {
    std::string out = "\"";
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        out += '\'';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace zenvor::text
