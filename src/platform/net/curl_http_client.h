#pragma once
// HttpClient on libcurl's multi interface. Every transfer moves forward only inside
// poll(), which never blocks, so the frame loop drives all requests on its own thread.
#include <memory>
#include <string>

#include "platform/http.h"

namespace zenvor {

struct HttpOptions {
    // Longest wait for the TCP and TLS connection to be set up.
    long connectTimeoutMs = 5000;
    // Longest time a whole request may take, connection included; a server that never
    // answers ends with a time-out error after this long.
    long totalTimeoutMs = 15000;
    // Sent as the User-Agent header; empty sends none.
    std::string userAgent = "Zenvor";
    // Largest reply body, counted after decompression; a larger one ends the call
    // with an error as soon as it passes the bound.
    long maxReplyBytes = 16 * 1024 * 1024;
    // Follow redirects, at most maxRedirects of them: never from https to http,
    // and a POST (its parts carry the sign-in token) only within its own origin.
    bool followRedirects = true;
    long maxRedirects = 10;
    // File of trusted CA certificates; empty uses the system's bundle.
    std::string caBundle;
};

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpOptions options = {});
    ~CurlHttpClient() override;  // calls still pending end with the error "Request cancelled"
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<HttpCall> send(HttpRequest request) override;
    void poll() override;

    // Number of calls started and not yet done.
    std::size_t pendingCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zenvor
