#pragma once
// HTTP client boundary. Requests are started on the main thread and progress when
// the frame loop calls poll(); a resumable routine waits for a call to be done.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zenvor {

struct HttpPart {
    std::string name;
    std::string value;
};

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    // POST only: sent as multipart/form-data text parts, in this order.
    std::vector<HttpPart> parts;
};

struct HttpResponse {
    long status = 0;       // HTTP status; 0 when no response arrived
    std::string body;
    std::string error;     // transport or HTTP error text; empty on success
    bool ok() const { return error.empty(); }
};

class HttpCall {
public:
    virtual ~HttpCall() = default;
    virtual bool done() const = 0;
    // Valid once done().
    virtual const HttpResponse& response() const = 0;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::shared_ptr<HttpCall> send(HttpRequest request) = 0;
    // Moves every pending call forward without blocking; the frame loop calls it.
    virtual void poll() = 0;
};

// `base` followed by "?k=v&..." with every key and value percent-encoded (RFC 3986
// unreserved characters kept); a base that already has a query gets "&k=v...".
// Defined in zenvor_net.
std::string withQuery(std::string base,
                      const std::vector<std::pair<std::string, std::string>>& query);

}  // namespace zenvor
