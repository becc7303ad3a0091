#pragma once
// One HTTP request as the handlers read it and the reply they fill in. The
// request arrives whole and checked (framing, limits, UTF-8 of its values is
// the handlers' own concern); names of headers compare without regard to case.
#include <map>
#include <regex>
#include <string>
#include <string_view>

namespace zenvor::server::http {

struct CaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};

using Headers = std::multimap<std::string, std::string, CaseInsensitiveLess>;
using Params = std::multimap<std::string, std::string>;

// One part of a multipart/form-data body.
struct Part {
    std::string name;
    std::string content;
    std::string filename;
    std::string contentType;
};

struct Request {
    std::string method;
    std::string target;   // as sent: path and query
    std::string path;     // percent-decoded, without the query
    std::string version;  // "HTTP/1.1" or "HTTP/1.0"
    Headers headers;
    std::string body;
    Params params;                          // query values, then URL-encoded form fields
    std::multimap<std::string, Part> files; // multipart parts by name
    std::smatch matches;                    // the route's groups, over `path`
    std::string remote_addr;
    int remote_port = 0;

    bool has_header(std::string_view name) const;
    std::string get_header_value(std::string_view name) const;  // the first; empty when absent
    bool has_param(const std::string& name) const;
    std::string get_param_value(const std::string& name) const;
    bool has_file(const std::string& name) const;
    Part get_file_value(const std::string& name) const;
};

struct Response {
    int status = -1;  // -1 until a handler answers
    Headers headers;
    std::string body;

    void set_header(std::string_view name, std::string value);  // replaces
    bool has_header(std::string_view name) const;
    std::string get_header_value(std::string_view name) const;
    void set_content(std::string content, std::string_view contentType);
    void set_redirect(std::string_view location, int status = 302);
};

// Percent-decoding; with `plusIsSpace`, "+" is a blank (query and form values).
std::string decodeUrl(std::string_view text, bool plusIsSpace);
// name=value&... into `out`, each side decoded.
void parseQuery(std::string_view text, Params& out);
// The parts of a multipart/form-data body; false when it is not well formed.
bool parseMultipart(std::string_view body, std::string_view boundary, std::multimap<std::string, Part>& out);
// The boundary parameter of a multipart/form-data Content-Type; empty when none.
std::string multipartBoundary(std::string_view contentType);

}  // namespace zenvor::server::http
