/*
 * Checks how the sign-in screen deals with push messaging: sending a stored push token to the
 * server, subscribing once the availability check succeeds, and carrying on when it fails or
 * cannot start. The screen tests set preferences or fake behaviour before open(), because its
 * first frame already starts the checks and sends the registration. The last test needs no engine
 * and asks NoPushClient directly.
 */
#include "web_fixture.h"

#include "platform/push.h"

namespace zenvor::web::test {
namespace {

TEST_F(WebScreen, RegistrationRequestPartByPart) {
    host.preferences.set("token", kToken);
    host.preferences.set("remember", "1");
    host.preferences.set("fcmToken", "fcm-abc");
    host.preferences.set("ID4", "6655A1B2-1F3C5D7E-2A4B6C8D");
    // Queued before open(), since the request goes out during the first frame.
    http.reply(FakeHttpClient::httpError(500));
    open();
    ASSERT_EQ(http.requests.size(), 1u);
    const HttpRequest& r = http.requests[0];
    EXPECT_EQ(r.method, HttpRequest::Method::Post);
    EXPECT_EQ(r.url, std::string(kMain) + "/controller/fcm/api.php");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"action", "set_fcm"}, {"token", kToken}, {"fcm", "fcm-abc"},
        {"device_id", "6655A1B2-1F3C5D7E-2A4B6C8D"}, {"os", "ios"}};
    // Stops the test on a size mismatch, which would make the indexing below run past the end of
    // r.parts.
    ASSERT_EQ(r.parts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.parts[i].name, expected[i].first) << "part " << i;
        EXPECT_EQ(r.parts[i].value, expected[i].second) << "part " << i;
    }
    frames(2);
    EXPECT_TRUE(host.log.contains("HTTP 500"));
    EXPECT_EQ(http.requests.size(), 1u);  // not retried
}

TEST_F(WebScreen, TokensArriveOnlyAfterTheCheckSaysAvailable) {
    open();
    EXPECT_EQ(push.checksStarted, 2);  // controller and progress each check
    push.deliverToken("too-early");
    EXPECT_EQ(stored("fcmToken"), "<none>");

    push.completeChecks(true);
    // The screen acts on a finished check in a frame, so the subscriptions exist only after this
    // one.
    frames(1);
    EXPECT_EQ(push.subscribers(), 2u);
    push.deliverToken("fcm-new");
    EXPECT_EQ(stored("fcmToken"), "fcm-new");
    EXPECT_EQ(screen().debugui->text, kTokenReceivedText);
    EXPECT_TRUE(http.requests.empty());  // registered at the next sign-in, not now

    push.deliverMessage({"1234567890", {{"k", "v"}}});
    EXPECT_TRUE(host.log.contains("Received a new message from: 1234567890"));

    engine().loadScene("menu");
    frames(1);
    EXPECT_EQ(push.subscribers(), 0u);  // the screen left with its handlers
    push.deliverToken("after");  // must not reach a destroyed screen
    EXPECT_EQ(stored("fcmToken"), "fcm-new");
}

TEST_F(WebScreen, UnavailablePushServiceIsLoggedAndChangesNothing) {
    open();
    push.completeChecks(false, "no Google Play services");
    frames(1);
    EXPECT_EQ(push.subscribers(), 0u);
    EXPECT_TRUE(host.log.contains("no Google Play services"));
    // The one load is from open(); a failed check neither reloads the page nor leaves it.
    EXPECT_EQ(view().loads.size(), 1u);
}

TEST_F(WebScreen, ACheckThatCannotStartIsLoggedAndTheScreenGoesOn) {
    push.failToStart = true;
    open();
    EXPECT_TRUE(host.log.contains("did not start"));
    EXPECT_EQ(view().loads, std::vector<std::string>{signInPage()});
}

TEST(NoPushClient, CheckEndsWithTheReason) {
    NoPushClient client;
    auto check = client.checkAvailability();
    // Done at once, with no frame run; the assertion guards the reading of result() below.
    ASSERT_TRUE(check->done());
    EXPECT_FALSE(check->result().available);
    EXPECT_EQ(check->result().reason, "no push service on this platform");
}

}  // namespace
}  // namespace zenvor::web::test
