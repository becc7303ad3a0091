// The web application served below /app/, the sites allowed to use the server
// from a browser (CORS), and the framing of the sign-in pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "harness.h"

namespace zenvor::server::servertest {
namespace {

namespace fs = std::filesystem;

// Starts servers with different ServerOptions and checks what a browser would get from them: files
// and headers below /app/, CORS replies, framing rules, the script in the sign-in page and the
// flags of the session cookie. Options go in when a server is built, so the tests that vary them
// build a new server and store for each row. The fixture is added only where someone signs in or a
// sign-in page is read. Rows name their case, and the name is printed when a check fails.
constexpr const char* kAppOrigin = "https://app.example";

// A built application, a file beside it that no request may reach, and links
// pointing in and out.
class AppDir {
public:
    // The path depends on the process id alone, so only one AppDir may be alive in a process at a
    // time: a second would delete the files of the first. Clearing the path first removes what an
    // interrupted run may have left, which would make create_symlink fail.
    AppDir() : base(fs::temp_directory_path() / ("zenvor-app-" + std::to_string(::getpid()))) {
        fs::remove_all(base);
        // Creates the folders above "assets" as well. Writing a file does not create its folder,
        // and the failed write would go unnoticed.
        fs::create_directories(dir / "assets");
        write(base / "outside.txt", "gizli");
        write(dir / "index.html", "<!DOCTYPE html><title>Zenvor</title>");
        write(dir / "app.js", "console.log(1)");
        write(dir / "assets" / "sw.js", "self.addEventListener('fetch',()=>{})");
        write(dir / "assets" / "index-4f3a9c1b.js", "export{}");
        // The length is given because the bytes contain zeros; without it the string would end at
        // the first one and be empty.
        write(dir / "zenvor.wasm", std::string("\0asm\1\0\0\0", 8));
        write(dir / "manifest.webmanifest", "{}");
        write(dir / "icon.svg", "<svg/>");
        write(dir / "icon.png", "\x89PNG");
        write(dir / ".env", "SECRET=1");
        fs::create_symlink(base / "outside.txt", dir / "escape.txt");
        // Points at the parent folder, so /app/up/outside.txt would reach the outside file without
        // any ".." in the request.
        fs::create_symlink(base, dir / "up");
        fs::create_symlink(dir / "app.js", dir / "alias.js");
    }
    ~AppDir() { fs::remove_all(base); }

    fs::path base;
    // Built from base, so it has to stay declared after it; members are initialised in that order.
    fs::path dir = base / "app";

private:
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next step.
    static void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
};

// Only the folder's path goes into the options, so the AppDir must stay alive as long as the
// server that uses them.
ServerOptions appOptions(const AppDir& app, std::vector<std::string> origins = {kAppOrigin}) {
    ServerOptions o;
    o.appDir = app.dir.string();
    o.appOrigins = std::move(origins);
    return o;
}

TEST(ServerWebApp, FilesComeWithTheirTypesAndNothingOutsideTheFolderIsReachable) {
    AppDir app;
    TestServer srv(testDatabase(), appOptions(app));
    struct Row {
        const char* path;
        int status;
        const char* type;     // prefix of Content-Type; "" for any
        const char* caching;  // Cache-Control; "" for any
    };
    // Only index-4f3a9c1b.js may be kept for a year (31536000 seconds). sw.js lies in the same
    // folder and must still be checked each time, so the folder alone cannot decide. The last rows
    // try to leave the folder with plain dots, with dots written as %2e and with slashes written
    // as %2f, so the path has to be judged after decoding too.
    const Row rows[] = {
        {"/app/", 200, "text/html", "no-cache"},
        {"/app/index.html", 200, "text/html", "no-cache"},
        {"/app/app.js", 200, "text/javascript", "no-cache"},
        {"/app/assets/sw.js", 200, "text/javascript", "no-cache"},
        {"/app/assets/index-4f3a9c1b.js", 200, "text/javascript", "public, max-age=31536000, immutable"},
        {"/app/zenvor.wasm", 200, "application/wasm", "no-cache"},
        {"/app/manifest.webmanifest", 200, "application/manifest+json", ""},
        {"/app/icon.svg", 200, "image/svg+xml", ""},
        {"/app/icon.png", 200, "image/png", ""},
        {"/app/alias.js", 200, "text/javascript", ""},  // a link that stays inside
        {"/app/assets/", 404, "", ""},                  // a folder without an index
        {"/app/missing.js", 404, "", ""},
        {"/app/.env", 404, "", ""},
        {"/app/escape.txt", 404, "", ""},
        {"/app/up/outside.txt", 404, "", ""},
        {"/app/../outside.txt", 404, "", ""},
        {"/app/%2e%2e/outside.txt", 404, "", ""},
        {"/app/..%2foutside.txt", 404, "", ""},
        {"/app/assets/..%2f..%2foutside.txt", 404, "", ""},
        {"/app/%00index.html", 404, "", ""},
    };
    for (const Row& row : rows) {
        auto res = srv.client().Get(row.path);
        ASSERT_TRUE(res) << row.path;
        EXPECT_EQ(res->status, row.status) << row.path;
        // A prefix lets a charset follow the type, and the empty prefix of the 404 rows fits any
        // type.
        EXPECT_TRUE(res->get_header_value("Content-Type").starts_with(row.type)) << row.path;
        if (*row.caching) {
            EXPECT_EQ(res->get_header_value("Cache-Control"), row.caching) << row.path;
        }
        // "gizli" is the content of outside.txt, so a leak shows here whatever the status says.
        EXPECT_EQ(res->body.find("gizli"), std::string::npos) << row.path;
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << row.path;
    }
    // Without the final slash a browser would resolve the page's relative links against "/" and
    // miss the folder, hence the redirect.
    auto bare = srv.client().Get("/app");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 302);
    EXPECT_EQ(bare->get_header_value("Location"), "/app/");
}

TEST(ServerWebApp, ScriptsMayServeAsWorkersForTheWholeAppAndUnchangedFilesAreNotSentAgain) {
    AppDir app;
    TestServer srv(testDatabase(), appOptions(app));
    auto sw = srv.client().Get("/app/assets/sw.js");
    ASSERT_TRUE(sw);
    // A service worker normally controls only the folder its script lies in, here /app/assets/.
    // This header lets it cover all of /app/.
    EXPECT_EQ(sw->get_header_value("Service-Worker-Allowed"), "/app/");
    // The image does not carry the header; an absent header reads as an empty string.
    EXPECT_EQ(srv.client().Get("/app/icon.png")->get_header_value("Service-Worker-Allowed"), "");
    const std::string tag = sw->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    auto again = srv.client().Get("/app/assets/sw.js", {{"If-None-Match", tag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    // A tag that does not match gets the whole file, so the 304 above came from comparing tags and
    // not from the mere presence of the header.
    auto other = srv.client().Get("/app/assets/sw.js", {{"If-None-Match", "W/\"0-0\""}});
    EXPECT_EQ(other->status, 200);
}

TEST(ServerWebApp, WithoutAnAppFolderNothingIsServedBelowApp) {
    TestServer srv;
    EXPECT_EQ(srv.client().Get("/app/")->status, 404);
    EXPECT_EQ(srv.client().Get("/app/index.html")->status, 404);
}

TEST(ServerWebApp, AFolderThatIsNoneOrAnOriginThatIsNoneStopsTheServerAtStart) {
    StoreOptions so{testDatabase(), PasswordCost::minimum()};
    FixedClock clock{fixtureTime()};
    Store store(so, clock);
    NullLog log;
    ServerOptions noFolder;
    noFolder.appDir = "/yok/boyle/bir/klasor";
    // The server is built directly, so the exception is seen to come from its constructor, before
    // any request could be served.
    EXPECT_THROW(ZenvorServer(store, log, noFolder), std::invalid_argument);
    ServerOptions badOrigin;
    // Wrong in two ways: it has no scheme, and it has a path.
    badOrigin.appOrigins = {"app.example/path"};
    EXPECT_THROW(ZenvorServer(store, log, badOrigin), std::invalid_argument);
}

TEST(ServerCors, OnlyTheAppOriginsMayReadRepliesAndPassAPreflight) {
    struct Row {
        const char* name;
        std::vector<std::string> configured;
        const char* origin;
        bool allowed;
    };
    const Row rows[] = {
        {"app origin", {kAppOrigin}, kAppOrigin, true},
        {"app origin, default port written", {"https://app.example:443/"}, kAppOrigin, true},
        {"another site", {kAppOrigin}, "https://evil.example", false},
        {"same host, other scheme", {kAppOrigin}, "http://app.example", false},
        {"same host, other port", {kAppOrigin}, "https://app.example:8443", false},
        {"a suffix of the app's host", {kAppOrigin}, "https://app.example.evil", false},
        {"the null origin", {kAppOrigin}, "null", false},
        {"no origins configured", {}, kAppOrigin, false},
    };
    for (const Row& row : rows) {
        ServerOptions o;
        o.appOrigins = row.configured;
        TestServer srv(testDatabase(), o);
        auto get = srv.client().Get("/healthz", {{"Origin", row.origin}});
        ASSERT_TRUE(get) << row.name;
        // Other sites get 200 as well: the browser enforces CORS, so the reply only leaves out the
        // header that would let their scripts read it.
        EXPECT_EQ(get->status, 200) << row.name;
        EXPECT_EQ(get->get_header_value("Access-Control-Allow-Origin"), row.allowed ? row.origin : "") << row.name;
        // The browser sends this request ahead of the real one. Here a refusal does show in the
        // status, 403 instead of 204.
        auto pre = srv.client().Options(
            "/controller/soru_havuzu/api.php",
            {{"Origin", row.origin}, {"Access-Control-Request-Method", "POST"},
             {"Access-Control-Request-Headers", "content-type"}});
        ASSERT_TRUE(pre) << row.name;
        EXPECT_EQ(pre->status, row.allowed ? 204 : 403) << row.name;
        EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), row.allowed ? row.origin : "") << row.name;
        if (row.allowed) {
            EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
            EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("Content-Type"), std::string::npos);
        }
        // Expected for refused origins too. The headers depend on who asks, and without Vary a
        // cache could hand the reply for one site to another.
        if (!row.configured.empty()) {
            EXPECT_EQ(get->get_header_value("Vary"), "Origin") << row.name;
        }
        // Never a wildcard, and never credentials: the interface carries tokens in its fields.
        EXPECT_NE(get->get_header_value("Access-Control-Allow-Origin"), "*") << row.name;
        EXPECT_EQ(get->get_header_value("Access-Control-Allow-Credentials"), "") << row.name;
    }
}

TEST(ServerCors, APreflightForAMethodTheInterfaceDoesNotAnswerIsRefused) {
    ServerOptions o;
    o.appOrigins = {kAppOrigin};
    TestServer srv(testDatabase(), o);
    // The origin is an allowed one, so only the method can be the reason for the refusal.
    auto pre = srv.client().Options("/vantrel/api.php", {{"Origin", kAppOrigin}, {"Access-Control-Request-Method", "DELETE"}});
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 403);
}

TEST(ServerFraming, PagesMayBeFramedByTheirOwnSiteAndTheAppOriginsOnly) {
    struct Row {
        const char* name;
        std::vector<std::string> origins;
        const char* policy;
        const char* frameOptions;
    };
    // X-Frame-Options has no way to list several sites, and SAMEORIGIN would contradict the policy
    // once app origins are set. The header is then expected to be absent, and frame-ancestors
    // alone states the rule.
    const Row rows[] = {
        {"no app origins", {}, "frame-ancestors 'self'", "SAMEORIGIN"},
        {"two app origins", {kAppOrigin, "http://localhost:5173"},
         "frame-ancestors 'self' https://app.example http://localhost:5173", ""},
    };
    for (const Row& row : rows) {
        ServerOptions o;
        o.appOrigins = row.origins;
        TestServer srv(testDatabase(), o);
        srv.addFixture();
        // The token "x" belongs to no session, so the second address also answers with the sign-in
        // form, reached another way.
        for (const char* path : {"/login_mobile.php?ver=2", "/controller/action_login_token.php?action=token_login&token=x"}) {
            auto res = srv.client().Get(path);
            ASSERT_TRUE(res) << row.name;
            EXPECT_EQ(res->get_header_value("Content-Security-Policy"), row.policy) << row.name << " " << path;
            EXPECT_EQ(res->get_header_value("X-Frame-Options"), row.frameOptions) << row.name << " " << path;
            EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << row.name;
        }
    }
}

TEST(ServerFraming, AFramedPageHandsItsMessagesToTheParentAtTheAppOriginsOnly) {
    ServerOptions o;
    o.appOrigins = {kAppOrigin};
    TestServer srv(testDatabase(), o);
    srv.addFixture();
    httplib::Params form{{"user", "ayse"}, {"password", kPassword}};
    auto res = srv.client().Post("/login_mobile.php", form);
    ASSERT_TRUE(res);
    const std::string& page = res->body;
    // The second argument of postMessage is the target origin; the browser drops the message when
    // the parent page has another one. No script runs in this test, so the page text is searched
    // for the call, the list of app origins and the page's own origin.
    EXPECT_NE(page.find("window.parent.postMessage(url,t)"), std::string::npos) << page;
    EXPECT_NE(page.find("[\"https://app.example\"]"), std::string::npos);
    EXPECT_NE(page.find("window.location.origin"), std::string::npos);
    // The message goes through the one sender, which also navigates as before.
    EXPECT_NE(page.find("zenvorSend('zenvor://login?"), std::string::npos);
    EXPECT_NE(page.find("window.location.href=url"), std::string::npos);
    // A message with a token never goes to any origin at all.
    EXPECT_EQ(page.find("'*'"), std::string::npos);
    // Both ways of quoting are searched, as a script may use either.
    EXPECT_EQ(page.find("\"*\""), std::string::npos);
}

TEST(ServerFraming, ASignInFormPostedFromAnotherSiteIsRefused) {
    ServerOptions o;
    o.appOrigins = {kAppOrigin};
    TestServer srv(testDatabase(), o);
    srv.addFixture();
    // Depends on the port of this server, so it cannot be a constant like kAppOrigin.
    const std::string own = "http://127.0.0.1:" + std::to_string(srv.port);
    struct Row {
        const char* name;
        httplib::Headers headers;
        bool signedIn;
    };
    // The name and password are right in every row, so only the headers decide. A request with
    // neither header is let in, as clients other than browsers send none. Without an Origin,
    // Sec-Fetch-Site decides alone. Browsers send the origin "null" for pages such as sandboxed
    // frames, which cannot show where they come from, so it counts as foreign.
    const Row rows[] = {
        {"no browser headers", {}, true},
        {"own page", {{"Origin", own}}, true},
        {"own page, same-origin fetch", {{"Sec-Fetch-Site", "same-origin"}}, true},
        {"app origin", {{"Origin", kAppOrigin}}, true},
        {"another site", {{"Origin", "https://evil.example"}}, false},
        {"opaque origin", {{"Origin", "null"}}, false},
        {"cross-site fetch without origin", {{"Sec-Fetch-Site", "cross-site"}}, false},
    };
    for (const Row& row : rows) {
        httplib::Params form{{"user", "ayse"}, {"password", kPassword}};
        auto res = srv.client().Post("/login_mobile.php", row.headers, form);
        ASSERT_TRUE(res) << row.name;
        EXPECT_EQ(res->body.find("zenvor://login?") != std::string::npos, row.signedIn) << row.name;
        EXPECT_EQ(res->status, row.signedIn ? 200 : 403) << row.name;
        // A refused post must not set a cookie either, or the other site would still have signed
        // the browser in.
        EXPECT_EQ(res->get_header_value("Set-Cookie").empty(), !row.signedIn) << row.name;
    }
}

TEST(ServerWebPolicy, OriginsAreNormalisedOrRefused) {
    struct Row {
        const char* text;
        const char* origin;  // "" for refused
    };
    // Accepted origins come out in lower case, without the final slash and without the scheme's
    // default port, 443 for https or 80 for http; other ports stay. This is how browsers write the
    // Origin header, so the two can be compared as text. Refused are a path, a user part, a
    // missing or different scheme, a wildcard, an empty host, and a port that is empty, zero or
    // above 65535.
    const Row rows[] = {
        {"https://App.Example", "https://app.example"},
        {"https://app.example/", "https://app.example"},
        {"https://app.example:443", "https://app.example"},
        {"http://app.example:80", "http://app.example"},
        {"http://localhost:5173", "http://localhost:5173"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"https://app.example/path", ""},
        {"app.example", ""},
        {"ftp://app.example", ""},
        {"*", ""},
        {"https://", ""},
        {"https://app.example:0", ""},
        {"https://app.example:99999", ""},
        {"https://app.example:", ""},
        {"https://us@app.example", ""},
    };
    for (const Row& row : rows) {
        auto n = normaliseOrigin(row.text);
        // A refused origin has no value, which becomes "" here to match the table.
        EXPECT_EQ(n.value_or(""), row.origin) << row.text;
    }
}

}  // namespace
}  // namespace zenvor::server::servertest

namespace zenvor::server::servertest {
namespace {

// Behind TLS the session cookie must not travel over plain HTTP again.
TEST(ServerCookies, TheSessionCookieIsSecureBehindTls) {
    struct Row {
        const char* name;
        std::string publicUrl;
        bool trustedProxy;
        httplib::Headers headers;
        bool secure;
    };
    // The test client speaks plain HTTP in every row, so the flag has to come from the configured
    // public address or from X-Forwarded-Proto. The last two https rows send the same header and
    // differ only in whether the sender is a trusted proxy.
    const Row rows[] = {
        {"plain http", "", false, {}, false},
        {"public https address", "https://zenvor.example", false, {}, true},
        {"public http address", "http://zenvor.example", false, {}, false},
        {"trusted proxy says https", "", true, {{"X-Forwarded-Proto", "https"}}, true},
        {"trusted proxy says http", "", true, {{"X-Forwarded-Proto", "http"}}, false},
        {"untrusted peer says https", "", false, {{"X-Forwarded-Proto", "https"}}, false},
    };
    for (const Row& row : rows) {
        ServerOptions o;
        o.publicUrl = row.publicUrl;
        // The test client connects from this address, so listing it makes the client itself the
        // trusted proxy.
        if (row.trustedProxy) o.trustedProxies = {"127.0.0.1"};
        TestServer srv(testDatabase(), o);
        srv.addFixture();
        httplib::Params form{{"user", "ayse"}, {"password", kPassword}};
        auto res = srv.client().Post("/login_mobile.php", row.headers, form);
        ASSERT_TRUE(res) << row.name;
        const std::string cookie = res->get_header_value("Set-Cookie");
        // An absent cookie also lacks "; Secure" and would let the rows that expect none pass.
        ASSERT_FALSE(cookie.empty()) << row.name;
        EXPECT_EQ(cookie.find("; Secure") != std::string::npos, row.secure) << row.name << ": " << cookie;
        // Expected with and without TLS, since it keeps scripts in the page from reading the
        // session token.
        EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << row.name;
    }
}

}  // namespace
}  // namespace zenvor::server::servertest
