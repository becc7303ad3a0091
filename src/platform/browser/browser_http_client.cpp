/*
 * Hands requests to the page and matches its answers to them by number. send files a call in a
 * table shared by all clients and starts the page's request; answer later looks the number up,
 * fills in the response and removes the entry. The sender holds the same call object and watches
 * done(). A client that is destroyed finishes its own open calls as cancelled.
 */
#include "platform/browser/browser_http_client.h"

#include <map>

#include <nlohmann/json.hpp>

#include "platform/browser/page.h"

namespace zenvor::browser {
namespace {

class BrowserCall final : public HttpCall {
public:
    bool done() const override { return done_; }
    const HttpResponse& response() const override { return response_; }
    void finish(HttpResponse response) {
        response_ = std::move(response);
        done_ = true;
    }

private:
    bool done_ = false;
    HttpResponse response_;
};

// Calls the page has not answered yet, by id; each belongs to the client that sent it.
struct Pending {
    std::shared_ptr<BrowserCall> call;
    const BrowserHttpClient* client = nullptr;
};

// Shared rather than per client, because answer is static and receives only the id.
std::map<int, Pending>& PendingCalls() {
    static std::map<int, Pending> calls;
    return calls;
}

std::string PartsJson(const HttpRequest& request) {
    // A GET yields an empty string, not "[]". Posted parts become pairs in an array, such as
    // [["action","set_result"]], which keeps their order as an object would not.
    if (request.method != HttpRequest::Method::Post) return {};
    nlohmann::json parts = nlohmann::json::array();
    for (const auto& p : request.parts) parts.push_back({p.name, p.value});
    return parts.dump();
}

}  // namespace

BrowserHttpClient::BrowserHttpClient(HttpOptions options) : options_(std::move(options)) {}

BrowserHttpClient::~BrowserHttpClient() {
    auto& calls = PendingCalls();
    for (auto it = calls.begin(); it != calls.end();) {
        if (it->second.client != this) {
            ++it;
            continue;
        }
        page::httpCancel(it->first);
        HttpResponse cancelled;
        cancelled.error = "Request cancelled";
        // Finished rather than just dropped, so a holder waiting on done() is released.
        it->second.call->finish(std::move(cancelled));
        it = calls.erase(it);
    }
}

std::shared_ptr<HttpCall> BrowserHttpClient::send(HttpRequest request) {
    static int next = 1;
    const int id = next++;
    auto call = std::make_shared<BrowserCall>();
    // Filed before the page is called, so even an immediate answer finds its entry.
    PendingCalls()[id] = {call, this};
    const char* method = request.method == HttpRequest::Method::Post ? "POST" : "GET";
    page::httpSend(id, method, request.url, PartsJson(request), options_.connectTimeoutMs,
                   options_.totalTimeoutMs, options_.maxReplyBytes);
    return call;
}

void BrowserHttpClient::answer(int id, long status, std::string body, std::string error) {
    auto& calls = PendingCalls();
    auto it = calls.find(id);
    // An answer that arrives after its call was cancelled has no entry left and is ignored.
    if (it == calls.end()) return;
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.error = std::move(error);
    auto call = it->second.call;
    calls.erase(it);
    call->finish(std::move(response));
}

}  // namespace zenvor::browser
