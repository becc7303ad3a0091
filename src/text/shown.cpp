#include "text/shown.h"

#include <cstdio>

namespace zenvor::text {
namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0 for a byte that starts none
// (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t sequenceAt(std::string_view t, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    const unsigned char b = byte(at);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (at + n > t.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return n;
}

std::string hexByte(unsigned char b) {
    char out[8];
    std::snprintf(out, sizeof out, "\\x%02x", b);
    return out;
}

// One whole character (`n` bytes at `at`) as a message shows it.
std::string shownSequence(std::string_view t, std::size_t at, std::size_t n) {
    const auto b = static_cast<unsigned char>(t[at]);
    if (n == 1) {
        switch (b) {
            case '\n': return "\\n";
            case '\r': return "\\r";
            case '\t': return "\\t";
            case '\\': return "\\\\";
            default: return b < 0x20 || b == 0x7F ? hexByte(b) : std::string(1, t[at]);
        }
    }
    // U+0080 to U+009F, the C1 controls: C2 80 to C2 9F.
    if (n == 2 && b == 0xC2 && static_cast<unsigned char>(t[at + 1]) <= 0x9F)
        return hexByte(b) + hexByte(static_cast<unsigned char>(t[at + 1]));
    return std::string(t.substr(at, n));
}

}  // namespace

std::string ShownOnTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = sequenceAt(text, at);
        if (n == 0) {
            out += hexByte(static_cast<unsigned char>(text[at]));
            ++at;
        } else {
            out += shownSequence(text, at, n);
            at += n;
        }
    }
    return out;
}

ShownCharacter CharacterAt(std::string_view text, std::size_t at) {
    ShownCharacter c;
    for (std::size_t i = 0; i < at && i < text.size();) {
        const std::size_t n = sequenceAt(text, i);
        i += n == 0 ? 1 : n;
        ++c.number;
    }
    ++c.number;
    if (at >= text.size()) return c;
    const std::size_t n = sequenceAt(text, at);
    c.shown = n == 0 ? "byte 0" + hexByte(static_cast<unsigned char>(text[at])).substr(1)
                     : "'" + shownSequence(text, at, n) + "'";
    return c;
}

}  // namespace zenvor::text
