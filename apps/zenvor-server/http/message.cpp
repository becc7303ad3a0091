/*
 * Implements the accessors of requests and replies and decodes what a client sends: percent
 * escapes, query strings, URL-encoded forms and multipart bodies. The parsers keep no state; they
 * walk views of the caller's text and copy out the results. A malformed escape passes through as
 * it stands, while a malformed multipart body makes parseMultipart() return false. That function
 * needs the boundary which multipartBoundary() takes from the Content-Type.
 */
#include "message.h"

#include <algorithm>
#include <cctype>

namespace zenvor::server::http {

namespace {

char lowerChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerChar(x) == lowerChar(y);
           });
}

// -1 marks a character that is no hex digit, which decodeUrl() tests for.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lowerChar(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

// The value of `param` in a header such as `form-data; name="x"; filename="y"`.
std::string headerParam(std::string_view header, std::string_view param) {
    std::size_t at = 0;
    // A parameter starts after a ';', so the media type or disposition in front of the first one
    // is skipped.
    while ((at = header.find(';', at)) != std::string_view::npos) {
        ++at;
        std::string_view rest = trimmed(header.substr(at));
        const auto eq = rest.find('=');
        if (eq == std::string_view::npos) continue;
        if (!iequals(trimmed(rest.substr(0, eq)), param)) continue;
        std::string_view value = trimmed(rest.substr(eq + 1));
        if (value.starts_with('"')) {
            std::string out;
            for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (value[i] == '\\' && i + 1 < value.size()) ++i;
                out += value[i];
            }
            return out;
        }
        return std::string(value.substr(0, value.find(';')));
    }
    return {};
}

}  // namespace

// Two names are one key when neither sorts before the other, as with "HOST" and "host".
bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lowerChar(x) < lowerChar(y); });
}

bool Request::has_header(std::string_view name) const { return headers.find(name) != headers.end(); }

// An absent header and an empty one both give an empty string; has_header() tells them apart.
std::string Request::get_header_value(std::string_view name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

bool Request::has_param(const std::string& name) const { return params.count(name) != 0; }

std::string Request::get_param_value(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

bool Request::has_file(const std::string& name) const { return files.count(name) != 0; }

Part Request::get_file_value(const std::string& name) const {
    auto it = files.find(name);
    return it == files.end() ? Part{} : it->second;
}

void Response::set_header(std::string_view name, std::string value) {
    // The multimap would keep old fields beside the new one, so all of that name go first.
    headers.erase(std::string(name));
    headers.emplace(std::string(name), std::move(value));
}

bool Response::has_header(std::string_view name) const { return headers.find(name) != headers.end(); }

std::string Response::get_header_value(std::string_view name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

void Response::set_content(std::string content, std::string_view contentType) {
    body = std::move(content);
    set_header("Content-Type", std::string(contentType));
}

void Response::set_redirect(std::string_view location, int code) {
    status = code;
    set_header("Location", std::string(location));
}

// Works in one pass, so output is not decoded again: "%2541" gives "%41". "%4a" gives 4 * 16 + 10
// = 74, the letter J. A cut-off or invalid escape such as "%4" or "%zz" stays as sent.
std::string decodeUrl(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        // Valid escapes were handled above, so "%2B" gives a plus even where a bare "+" becomes a
        // blank.
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

// Splits before decoding, so "%26" and "%3D" remain data. "a=1&&b" stores a = "1" and b = "" and
// skips the empty pair; repeated names are all kept.
void parseQuery(std::string_view text, Params& out) {
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        out.emplace(decodeUrl(pair.substr(0, eq), true),
                    eq == std::string_view::npos ? std::string() : decodeUrl(pair.substr(eq + 1), true));
    }
}

// The type matches in any case, but the boundary is returned with its case intact, since the body
// must match it byte for byte.
std::string multipartBoundary(std::string_view contentType) {
    const auto semi = contentType.find(';');
    if (!iequals(trimmed(contentType.substr(0, semi)), "multipart/form-data")) return {};
    return headerParam(contentType, "boundary");
}

// Parts read before a fault stay in `out`, so check the result before using them.
bool parseMultipart(std::string_view body, std::string_view boundary, std::multimap<std::string, Part>& out) {
    if (boundary.empty() || boundary.size() > 70) return false;
    const std::string dash = "--" + std::string(boundary);
    // The CRLF before a boundary line belongs to the delimiter; otherwise it would end up in the
    // content of the part.
    const std::string delimiter = "\r\n" + dash;
    // The preamble ends at the first delimiter, which may open the body.
    std::size_t at;
    // With the boundary "x", a body that opens with "--x" goes on at 3; after a preamble it goes
    // on 5 past the position found.
    if (body.starts_with(dash)) at = dash.size();
    else if ((at = body.find(delimiter)) != std::string_view::npos) at += delimiter.size();
    else return false;
    // Each round begins with `at` just past a delimiter.
    for (;;) {
        if (body.substr(at).starts_with("--")) return true;  // the closing delimiter
        const auto lineEnd = body.find("\r\n", at);
        if (lineEnd == std::string_view::npos) return false;
        at = lineEnd + 2;  // past the delimiter's line (transport padding allowed)
        const auto headEnd = body.find("\r\n\r\n", at);
        if (headEnd == std::string_view::npos) return false;
        Part part;
        bool named = false;
        for (std::string_view head = body.substr(at, headEnd - at); !head.empty();) {
            const auto end = head.find("\r\n");
            const std::string_view line = head.substr(0, end);
            // The last line has no CRLF within `head`, so npos ends the loop here.
            head = end == std::string_view::npos ? std::string_view() : head.substr(end + 2);
            const auto colon = line.find(':');
            if (colon == std::string_view::npos) return false;
            const std::string_view name = trimmed(line.substr(0, colon));
            const std::string_view value = trimmed(line.substr(colon + 1));
            if (iequals(name, "Content-Disposition")) {
                if (!iequals(trimmed(value.substr(0, value.find(';'))), "form-data")) return false;
                part.name = headerParam(value, "name");
                part.filename = headerParam(value, "filename");
                named = value.find("name=") != std::string_view::npos;
            } else if (iequals(name, "Content-Type")) {
                part.contentType = std::string(value);
            }
        }
        if (!named) return false;
        const auto contentStart = headEnd + 4;
        const auto next = body.find(delimiter, contentStart);
        // Content must be followed by a delimiter, so a body cut off inside a part is refused.
        if (next == std::string_view::npos) return false;
        part.content = std::string(body.substr(contentStart, next - contentStart));
        // The pair builds its key before its value, so the name is copied before `part` is moved
        // from.
        out.emplace(part.name, std::move(part));
        at = next + delimiter.size();
    }
}

}  // namespace zenvor::server::http
