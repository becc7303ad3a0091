#include "text/csv.h"

namespace zenvor::text {

std::string CsvField(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace zenvor::text
