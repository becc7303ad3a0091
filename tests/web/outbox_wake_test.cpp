// The sign-in screen reaches the application's outbox through its registration, not
// through Services: a sign-in sends at once what was refused for want of a session.
#include <unistd.h>

#include <filesystem>

#include "outbox/outbox_service.h"
#include "web_fixture.h"

namespace zenvor::web::test {
namespace {

namespace fs = std::filesystem;

// The first part with that name wins. A missing part gives "(none)", so a request without a token
// compares unequal to kToken.
std::string Part(const HttpRequest& r, const std::string& name) {
    for (const auto& p : r.parts)
        if (p.name == name) return p.value;
    return "(none)";
}

class SignInOutbox : public WebScreen {
protected:
    void SetUp() override {
        WebScreen::SetUp();
        // The process id keeps test processes running side by side out of each other's folder.
        data = fs::temp_directory_path() / ("zenvor-web-outbox-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        host.dataFolder = data;
        // The test body builds the outbox service from host.services(), while open() puts http
        // only into its own copy, so the host needs the pointer too.
        host.http = &http;
    }
    void TearDown() override {
        WebScreen::TearDown();
        fs::remove_all(data);
    }
    std::vector<HttpRequest> uploads() const {
        std::vector<HttpRequest> out;
        for (const auto& r : http.requests)
            if (Part(r, "action") == "set_result") out.push_back(r);
        return out;
    }
    fs::path data;
};

TEST_F(SignInOutbox, ASignInSendsWhatWasRefusedForWantOfASession) {
    // A temporary Outbox queues the entry first; the service built below on the same folder then
    // finds it waiting.
    outbox::Outbox(outbox::OutboxFile(data))
        .add("ZNV-20-0001", {14, 3, 3, 13.25, 70, "AB *", "12345"}, "u-1", host.clock.now());
    http.handler = [](const HttpRequest& r) {
        return FakeHttpClient::ok(Part(r, "token") == kToken
                                      ? R"({"status":true,"message":"","id":"7","info":"Tamam"})"
                                      : R"({"status":false,"message":"Oturum yok"})");
    };
    outbox::OutboxService app(host.services());
    host.everyFrame = [&app] { app.poll(); };
    // SetUp registered the scene with a null outbox, so this has to come before open() loads the
    // scene.
    RegisterWebScene(host.registry, &app);

    open();
    frames(5);
    ASSERT_EQ(uploads().size(), 1u);  // sent at start, without a session: refused
    EXPECT_EQ(app.waiting(), 1);
    frames(5);
    EXPECT_EQ(uploads().size(), 1u);  // a refusal waits for a reason to try again

    send(std::string("zenvor://login?location=%2Fanasayfa.php&token=") + kToken + "&remember=0");
    frames(5);
    // Two means the refused upload plus the one the sign-in set off; index 1 is the retry, under
    // the same upload id.
    ASSERT_EQ(uploads().size(), 2u);
    EXPECT_EQ(Part(uploads()[1], "token"), kToken);
    EXPECT_EQ(Part(uploads()[1], "upload_id"), "u-1");
    EXPECT_EQ(app.waiting(), 0);
}

// SetUp's registration with a null outbox stays in force here.
TEST_F(SignInOutbox, WithoutAnOutboxASignInStillSignsIn) {
    open();
    send(std::string("zenvor://login?location=%2Fanasayfa.php&token=") + kToken + "&remember=0");
    frames(3);
    EXPECT_EQ(stored("token"), kToken);
    EXPECT_TRUE(uploads().empty());
}

}  // namespace
}  // namespace zenvor::web::test
