/*
 * Reads and checks incoming text strictly: a number counts only if the whole text is consumed, and
 * bad input gives false or nullopt instead of an exception. The parsers do not skip blanks, so a
 * caller that allows them must trim first.
 */
#include "text.h"

#include <charconv>
#include <cmath>

namespace zenvor::server {

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length;
        char32_t cp;
        if (c < 0x80) { ++i; continue; }
        // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) { length = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { length = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { length = 4; cp = c & 0x07; }
        else return false;
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Indexed by sequence length. E0 80 80 decodes to 0, below the 0x800 that three bytes
        // need, and is refused as overlong.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

std::optional<int> parseCount(std::string_view text) {
    // from_chars alone would accept "-5".
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Catches digits too many for an int, such as "99999999999".
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> parseDecimal(std::string_view text) {
    std::string s(text);
    // Keeps out exponents, "inf" and "nan", which from_chars would read.
    if (s.empty() || s.find_first_not_of("-0123456789.,") != std::string::npos) return std::nullopt;
    for (char& c : s)
        if (c == ',') c = '.';
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // "12,5" gives 12.5, but "1.234,5" becomes "1.234.5", stops at the second point and is
    // refused.
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace zenvor::server
