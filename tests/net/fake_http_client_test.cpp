#include "platform/fakes/fake_http_client.h"

#include <gtest/gtest.h>

namespace zenvor {
namespace {

HttpRequest post(std::string url, std::vector<HttpPart> parts) {
    return HttpRequest{HttpRequest::Method::Post, std::move(url), std::move(parts)};
}

TEST(FakeHttpClient, RecordsRequestsAndAnswersInQueueOrderOnPoll) {
    FakeHttpClient http;
    http.reply(FakeHttpClient::ok("first"));
    http.reply(FakeHttpClient::httpError(500, "down"));
    http.reply(FakeHttpClient::transportError("Could not resolve host"));

    auto a = http.send(post("http://h/api", {{"action", "get_test"}, {"token", ""}}));
    auto b = http.send(HttpRequest{HttpRequest::Method::Get, "http://h/list", {}});
    // Even an empty request is recorded and takes the next reply. That reply is a transport error,
    // hence the status 0 below.
    auto c = http.send(HttpRequest{});
    EXPECT_FALSE(a->done());

    http.poll();
    ASSERT_TRUE(a->done() && b->done() && c->done());
    EXPECT_EQ(a->response().body, "first");
    EXPECT_TRUE(a->response().ok());
    EXPECT_EQ(b->response().error, "HTTP 500");
    EXPECT_EQ(b->response().body, "down");
    EXPECT_EQ(c->response().error, "Could not resolve host");
    EXPECT_EQ(c->response().status, 0);

    ASSERT_EQ(http.requests.size(), 3u);
    EXPECT_EQ(http.requests[0].method, HttpRequest::Method::Post);
    ASSERT_EQ(http.requests[0].parts.size(), 2u);
    EXPECT_EQ(http.requests[0].parts[0].name, "action");
    EXPECT_EQ(http.requests[0].parts[1].value, "");
    EXPECT_EQ(http.requests[1].url, "http://h/list");
}

TEST(FakeHttpClient, HandlerAnswersWhenTheQueueIsEmpty) {
    FakeHttpClient http;
    http.reply(FakeHttpClient::ok("queued"));
    // The handler is in place before either send, yet the first call gets the queued reply: the
    // queue comes first.
    http.handler = [](const HttpRequest& r) { return FakeHttpClient::ok("echo " + r.url); };

    auto a = http.send(HttpRequest{HttpRequest::Method::Get, "u1", {}});
    auto b = http.send(HttpRequest{HttpRequest::Method::Get, "u2", {}});
    http.poll();
    EXPECT_EQ(a->response().body, "queued");
    EXPECT_EQ(b->response().body, "echo u2");
}

TEST(FakeHttpClient, WithoutAnyReplyTheCallFails) {
    FakeHttpClient http;
    auto a = http.send(HttpRequest{});
    http.poll();
    // With neither a reply nor a handler the call still ends, so a forgotten reply shows up as an
    // error and not as an endless wait.
    EXPECT_FALSE(a->response().ok());
}

TEST(FakeHttpClient, HeldCallsStayPendingUntilReleased) {
    FakeHttpClient http;
    http.holdCalls = true;
    http.reply(FakeHttpClient::ok("late"));
    auto held = http.send(HttpRequest{});
    // Holding is decided when a call is sent: clearing the flag affects later calls only, and the
    // earlier one keeps both its hold and its own reply "late".
    http.holdCalls = false;
    http.reply(FakeHttpClient::ok("prompt"));
    auto prompt = http.send(HttpRequest{});

    for (int i = 0; i < 5; ++i) http.poll();
    EXPECT_FALSE(held->done());
    EXPECT_EQ(prompt->response().body, "prompt");
    EXPECT_EQ(http.pendingCount(), 1u);

    http.release();
    EXPECT_FALSE(held->done());  // still only on poll
    http.poll();
    ASSERT_TRUE(held->done());
    EXPECT_EQ(held->response().body, "late");
}

TEST(FakeHttpClient, ReleaseWithReplacesTheHeldReply) {
    FakeHttpClient http;
    http.holdCalls = true;
    http.reply(FakeHttpClient::ok("never seen"));
    auto held = http.send(HttpRequest{});
    // The given reply takes the place of the queued one, so a test can choose the outcome after
    // the request has gone out.
    http.releaseWith(FakeHttpClient::transportError("Operation timed out"));
    http.poll();
    EXPECT_EQ(held->response().error, "Operation timed out");
}

}  // namespace
}  // namespace zenvor
