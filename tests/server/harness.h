#pragma once
// The server on a free loopback port in a thread of the test, over an in-memory
// store with a small fixture, and helpers to read replies the way the app does.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/fakes/fixed_clock.h"
#include "platform/log.h"
#include "platform/net/curl_http_client.h"
#include "server.h"
#include "store.h"
#include "test_database.h"

namespace zenvor::server::servertest {

inline constexpr const char* kPassword = "dogru-sifre";
inline constexpr const char* kStudentCode = "KOD-2001";

// 2024-09-01 10:00:00 UTC
inline std::chrono::system_clock::time_point fixtureTime() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1725184800));
}

// Client time-outs for talking to the test's own server: a fault shows within seconds.
inline HttpOptions loopbackHttp() {
    HttpOptions o;
    o.connectTimeoutMs = 2000;
    o.totalTimeoutMs = 5000;
    return o;
}

inline std::string key(int questions) {
    std::string k;
    for (int i = 0; i < questions; ++i) k += "ABCDE"[(i * 2 + i / 3) % 5];
    return k;
}

// The app reads JSON values by position in document order, ignoring names.
inline std::vector<nlohmann::ordered_json> positions(const std::string& body) {
    auto doc = nlohmann::ordered_json::parse(body);
    std::vector<nlohmann::ordered_json> out;
    for (auto& v : doc) out.push_back(v);
    return out;
}

// The arguments of the first zenvor://PATH?... message on a page; empty if none.
inline httplib::Params messageArgs(const std::string& page, const std::string& path) {
    std::string prefix = "zenvor://" + path + "?";
    auto at = page.find(prefix);
    if (at == std::string::npos) return {};
    auto end = page.find_first_of("'\"<", at);
    httplib::Params args;
    std::string query = page.substr(at + prefix.size(), end - at - prefix.size());
    // The page escapes "&" as "&amp;" only inside attributes; the script copy is plain.
    std::size_t start = 0;
    while (start <= query.size()) {
        auto amp = query.find('&', start);
        std::string pair = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        auto eq = pair.find('=');
        args.emplace(pair.substr(0, eq), httplib::detail::decode_url(pair.substr(eq + 1), false));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return args;
}

class TestServer {
public:
    explicit TestServer(const std::string& dbPath = testDatabase(), ServerOptions options = {})
        : store({dbPath, PasswordCost::minimum()}, clock), server(store, log, options) {
        port = server.bind("127.0.0.1", 0);
        thread = std::thread([this] { server.serve(); });
        // A first answer also means the accept loop runs, so stop() will reach it.
        auto res = client().Get("/healthz");
        if (!res || res->status != 200) throw std::runtime_error("test server did not answer");
    }
    ~TestServer() {
        server.stop();
        thread.join();
    }

    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port);
        c.set_url_encode(false);  // requests go out exactly as a test writes them
        c.set_read_timeout(30, 0);
        return c;
    }

    // Two users and a test of each layout.
    void addFixture() {
        ayse = store.addUser({"ayse", kPassword, "Ayşe Yılmaz", "2001", "34", "5", kStudentCode});
        mehmet = store.addUser({"mehmet", "baska-sifre", "Mehmet Kaya", "2002", "6", "1", ""});
        store.addTests({{201, "ZNV-20-0001", "8", "Deneme 1", "Sayılar", "Matematik 8", "Matematik", key(20), 4},
                        {202, "ZNV-30-0001", "8", "Deneme 2", "Enerji", "Fen 8", "Fen", key(30), 0},
                        {203, "ZNV-40-0001", "12", "Deneme 3", "Paragraf", "Türkçe 12", "Türkçe", key(40), 4}});
    }

    httplib::Result post(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts) {
        httplib::MultipartFormDataItems items;
        for (const auto& [name, value] : parts) items.push_back({name, value, "", ""});
        return client().Post(path.c_str(), items);
    }

    FixedClock clock{fixtureTime()};
    NullLog log;
    Store store;
    ZenvorServer server;
    int port = 0;
    std::thread thread;
    User ayse, mehmet;
};

}  // namespace zenvor::server::servertest
