// Sign-ins that arrive together or from one client under many names: the
// throttle counts each one in a single step, and the slow hashing is bounded.
#include <gtest/gtest.h>

#include <atomic>

#include "hash_gate.h"
#include "harness.h"
#include "routes.h"

namespace zenvor::server::servertest {
namespace {

// Gives an empty string when no reply came. That contains none of the messages the tests look for,
// so a lost request cannot pass for an answer.
std::string signIn(TestServer& srv, const std::string& user, const std::string& password,
                   const std::string& client = "203.0.113.7") {
    httplib::Params form{{"user", user}, {"password", password}};
    auto res = srv.client().Post("/login_mobile.php", {{"X-Real-IP", client}}, form);
    return res ? res->body : std::string();
}

ServerOptions behindProxy() {
    ServerOptions o;
    // The test clients connect from loopback; trusting it as a proxy lets X-Real-IP stand for the
    // client, so one test can play several addresses.
    o.trustedProxies = {"127.0.0.1"};
    o.hashing.waiting = 100;  // every attempt below waits its turn: none is turned away busy
    o.hashing.maxWait = std::chrono::seconds(30);
    return o;
}

TEST(ServerFlood, WrongPasswordsSentTogetherAreCheckedNoMoreThanTheLimit) {
    struct Row { const char* name; bool studentCode; };
    for (const Row& row : {Row{"passwords for one name", false}, Row{"student codes from one address", true}}) {
        TestServer srv(testDatabase(), behindProxy());
        srv.addFixture();
        std::atomic<int> checked{0}, refused{0};
        std::vector<std::thread> clients;
        // Each thread copies i, which the loop goes on changing; the rest is captured by reference
        // and outlives the threads, as they are joined in the same scope.
        for (int i = 0; i < 60; ++i)
            clients.emplace_back([&, i] {
                std::string body;
                if (row.studentCode) {
                    auto res = srv.client().Get(("/aos-giris.php?ogrenci&verigonder=YANLIS" + std::to_string(i)).c_str(),
                                                {{"X-Real-IP", "203.0.113.7"}});
                    body = res ? res->body : "";
                    if (body == "HATA|Öğrenci kodu geçersiz.") ++checked;
                } else {
                    body = signIn(srv, "ayse", "yanlis-" + std::to_string(i));
                    if (body.find("Kullanıcı adı veya şifre hatalı!") != std::string::npos) ++checked;
                }
                if (body.find(kTooManyAttempts) != std::string::npos) ++refused;
            });
        for (auto& t : clients) t.join();
        // 5 and 55 make up all 60 clients, so no reply was lost or of another kind. A throttle
        // that recorded a failure only after the slow hashing would let more than five through
        // meanwhile.
        EXPECT_EQ(checked.load(), 5) << row.name;
        EXPECT_EQ(refused.load(), 55) << row.name;
    }
}

TEST(ServerFlood, OneAddressTryingNameAfterNameIsStoppedAcrossNames) {
    ServerOptions o = behindProxy();
    // Each name fails only once below, so a limit per name cannot be what stops the fourth.
    o.perAddress = {3, std::chrono::minutes(15)};
    TestServer srv(testDatabase(), o);
    srv.addFixture();
    for (const char* name : {"kimse1", "kimse2", "kimse3"})
        EXPECT_NE(signIn(srv, name, "x").find("Kullanıcı adı veya şifre hatalı!"), std::string::npos) << name;
    // A fourth name, and even a right password, from that address: refused.
    EXPECT_NE(signIn(srv, "kimse4", "x").find(kTooManyAttempts), std::string::npos);
    EXPECT_NE(signIn(srv, "ayse", kPassword).find(kTooManyAttempts), std::string::npos);
    // Another address goes on; and a success there leaves its own count as it was.
    EXPECT_NE(signIn(srv, "ayse", kPassword, "198.51.100.9").find("zenvor://login?"), std::string::npos);
    // Moves the fixed clock past the 15-minute window without waiting; the sign-in refused above
    // must now pass.
    srv.clock.time += std::chrono::minutes(16);
    EXPECT_NE(signIn(srv, "ayse", kPassword).find("zenvor://login?"), std::string::npos);
}

TEST(ServerFlood, SuccessesDoNotWipeAnAddressesFailures) {
    ServerOptions o = behindProxy();
    o.perAddress = {3, std::chrono::minutes(15)};
    TestServer srv(testDatabase(), o);
    srv.addFixture();
    for (int round = 0; round < 2; ++round) {
        EXPECT_NE(signIn(srv, "kimse" + std::to_string(round), "x").find("hatalı"), std::string::npos) << round;
        EXPECT_NE(signIn(srv, "ayse", kPassword).find("zenvor://login?"), std::string::npos) << round;
    }
    // The third failure, still checked. Had the successes cleared the count, this would be the
    // first and kimse9 the second, answered as a wrong password. Had they been counted, ayse's
    // second sign-in would have been the fourth attempt and refused.
    EXPECT_NE(signIn(srv, "kimse2", "x").find("hatalı"), std::string::npos);
    EXPECT_NE(signIn(srv, "kimse9", "x").find(kTooManyAttempts), std::string::npos);
}

TEST(ServerHashGate, RunsAtMostItsSlotsAndTurnsAwayPastItsQueue) {
    HashGateOptions o;
    o.slots = 2;
    o.waiting = 0;
    HashGate gate(o);
    auto a = gate.enter();
    auto b = gate.enter();
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(gate.enter());  // both slots taken, no room to wait
    // A slot is held as long as the value from enter() lives. Dropping one makes room for just one
    // more, as b is still held.
    a.reset();
    auto c = gate.enter();
    EXPECT_TRUE(c);
    EXPECT_FALSE(gate.enter());
}

TEST(ServerHashGate, AWaitingCallerGetsTheSlotThatComesFree) {
    HashGateOptions o;
    o.slots = 1;
    o.waiting = 1;
    o.maxWait = std::chrono::seconds(30);
    HashGate gate(o);
    auto held = gate.enter();
    ASSERT_TRUE(held);
    std::atomic<bool> got{false};
    std::thread waiter([&] { got = gate.enter().has_value(); });
    // The waiter may reach enter() before or after this line; it must get the slot either way, so
    // the test needs no sleep.
    held.reset();
    waiter.join();
    EXPECT_TRUE(got.load());
}

}  // namespace
}  // namespace zenvor::server::servertest
