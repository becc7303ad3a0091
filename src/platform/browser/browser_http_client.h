#pragma once
// HttpClient on the page's fetch: the same requests (GET, multipart POST) and the
// same time-outs and size bound as the desktop's client. The page answers between
// frames; a call is done from then on.
#include <memory>
#include <string>

#include "platform/http.h"
#include "platform/net/curl_http_client.h"  // HttpOptions, shared by both clients

namespace zenvor::browser {

class BrowserHttpClient final : public HttpClient {
public:
    explicit BrowserHttpClient(HttpOptions options = {});
    ~BrowserHttpClient() override;  // calls still pending end with "Request cancelled"
    BrowserHttpClient(const BrowserHttpClient&) = delete;
    BrowserHttpClient& operator=(const BrowserHttpClient&) = delete;

    std::shared_ptr<HttpCall> send(HttpRequest request) override;
    void poll() override {}

    // The page's answer (exports.cpp).
    static void answer(int id, long status, std::string body, std::string error);

private:
    HttpOptions options_;
};

}  // namespace zenvor::browser
