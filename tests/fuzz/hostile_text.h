#pragma once
// Text an attacker or a broken peer would send, drawn from a seeded generator so
// that a failing case can be replayed: raw bytes, broken UTF-8, percent escapes,
// the metacharacters of JSON, XML, HTML and the catalogue, control characters,
// long runs, and plain Turkish text.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zenvor::fuzz {

class HostileText {
public:
    explicit HostileText(std::uint64_t seed) : rng_(seed) {}

    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

    // A text of up to `maxPieces` pieces.
    std::string text(std::size_t maxPieces = 8) {
        std::string out;
        const std::size_t pieces = below(maxPieces + 1);
        for (std::size_t i = 0; i < pieces; ++i) out += piece();
        return out;
    }

    // The same text with a few bytes changed, cut, doubled or inserted.
    std::string mutate(std::string s) {
        const std::size_t edits = 1 + below(4);
        for (std::size_t e = 0; e < edits; ++e) {
            const std::size_t at = s.empty() ? 0 : below(s.size());
            switch (below(5)) {
                case 0: if (!s.empty()) s[at] = static_cast<char>(below(256)); break;
                case 1: s.erase(at, below(8)); break;
                case 2: s.insert(at, piece()); break;
                case 3: s = s.substr(0, at); break;
                default: s.insert(at, s.substr(at, below(16))); break;
            }
        }
        return s;
    }

private:
    std::string piece() {
        static const std::vector<std::string> palette = {
            "\xff", "\xfe\xff", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc3", "\xe2\x82",
            "%FF", "%00", "%C0%AF", "%", "%2", "%zz", "+", "&", "=", "?", "#", ";",
            "\"", "'", "<", ">", "</test>", "<![CDATA[", "]]>", "&amp;", "&#0;", "|", "\\", "\\u0000",
            "{", "}", "[", "]", ",", ":", "null", "true", "1e999", "-0", "0x10",
            std::string(1, '\0'), "\r\n", "\t", "\x1b", "\x7f",
            "Öğrenci Şükrü", "ığüşöç", "İ", "A", " ", "*", "ABCDE", "101", "ZNV-20-0001",
            "zenvor://login?token=", "javascript:", "//evil.example", "@evil.example",
        };
        switch (below(4)) {
            case 0: {
                std::string raw;
                for (std::size_t i = 0, n = 1 + below(12); i < n; ++i) raw += static_cast<char>(below(256));
                return raw;
            }
            case 1: return std::string(1 + below(chance(5) ? 6000 : 40), "Ax%<\xff"[below(5)]);
            default: return palette[below(palette.size())];
        }
    }

    std::mt19937_64 rng_;
};

}  // namespace zenvor::fuzz
