#pragma once
// An HTTP client for tests: records every request, answers from a queue or a handler,
// fails on command and can hold calls pending. Calls complete on poll(), never inside
// send(), as with the real client.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"

namespace zenvor {

class FakeHttpClient final : public HttpClient {
public:
    // Replies built the way the real client reports them.
    static HttpResponse ok(std::string body, long status = 200) {
        return HttpResponse{status, std::move(body), {}};
    }
    static HttpResponse httpError(long status, std::string body = {}) {
        return HttpResponse{status, std::move(body), "HTTP " + std::to_string(status)};
    }
    static HttpResponse transportError(std::string text = "Could not connect to server") {
        return HttpResponse{0, {}, std::move(text)};
    }

    // Every request sent, in order.
    std::vector<HttpRequest> requests;
    // Replies used in order, one per request; the handler answers when the queue is empty.
    std::deque<HttpResponse> replies;
    std::function<HttpResponse(const HttpRequest&)> handler;
    // While true, new calls stay pending (a server that never answers) until release().
    bool holdCalls = false;
    // Number of poll() calls so far.
    int polls = 0;

    void reply(HttpResponse response) { replies.push_back(std::move(response)); }

    std::shared_ptr<HttpCall> send(HttpRequest request) override {
        requests.push_back(request);
        auto call = std::make_shared<Call>();
        call->reply = nextReply(request);
        call->held = holdCalls;
        pending_.push_back(call);
        return call;
    }

    void poll() override {
        ++polls;
        std::vector<std::shared_ptr<Call>> still;
        for (auto& call : pending_) {
            if (call->held) {
                still.push_back(call);
            } else {
                call->answer = std::move(call->reply);
                call->finished = true;
            }
        }
        pending_ = std::move(still);
    }

    // Lets every held call complete on the next poll().
    void release() {
        for (auto& call : pending_) call->held = false;
    }
    // Lets every held call complete on the next poll() with this reply instead.
    void releaseWith(const HttpResponse& response) {
        for (auto& call : pending_) {
            if (call->held) call->reply = response;
        }
        release();
    }

    std::size_t pendingCount() const { return pending_.size(); }
    const HttpRequest& lastRequest() const { return requests.back(); }

private:
    struct Call final : HttpCall {
        bool done() const override { return finished; }
        const HttpResponse& response() const override { return answer; }
        HttpResponse reply;   // what it will answer
        HttpResponse answer;  // what it answered, once finished
        bool held = false;
        bool finished = false;
    };

    HttpResponse nextReply(const HttpRequest& request) {
        if (!replies.empty()) {
            HttpResponse r = std::move(replies.front());
            replies.pop_front();
            return r;
        }
        if (handler) return handler(request);
        return transportError("FakeHttpClient: no reply queued");
    }

    std::vector<std::shared_ptr<Call>> pending_;
};

}  // namespace zenvor
