#include "log_line.h"

#include <cstdio>

namespace zenvor::server {

namespace {

// The length of a well-formed UTF-8 sequence of two or more bytes at `at`; 0 for none.
std::size_t sequenceAt(std::string_view t, std::size_t at) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    const unsigned char c = b(at);
    std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c <= 0xEF ? 3 : 0) : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (n == 0 || at + n > t.size()) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((b(at + i) & 0xC0) != 0x80) return 0;
    const unsigned c1 = b(at + 1);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
        return 0;  // overlong, surrogate or past U+10FFFF
    if (c == 0xC2 && c1 <= 0x9F) return 0;  // U+0080..U+009F, the C1 controls
    return n;
}

void escape(std::string& out, unsigned char c) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
}

}  // namespace

std::string logSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // How many bytes stand as they are: none for a control character or a byte
        // that begins no well-formed UTF-8 sequence, which are shown by their code.
        const std::size_t kept = c >= 0x80 ? sequenceAt(text, i) : (c < 0x20 || c == 0x7F ? 0 : 1);
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (kept == 0) {
            escape(out, c);
            ++i;
        } else {
            out.append(text.substr(i, kept));
            i += kept;
        }
    }
    return out;
}

}  // namespace zenvor::server
