#pragma once
// The request handlers, grouped by the server role the app sees them under.
#include "http/router.h"

#include <string>
#include <vector>

#include "app_files.h"
#include "attempt_throttle.h"
#include "hash_gate.h"
#include "http_util.h"
#include "store.h"
#include "web_policy.h"

namespace zenvor::server {

namespace paths {
inline constexpr const char* signIn = "/login_mobile.php";
inline constexpr const char* tokenSignIn = "/controller/action_login_token.php";
inline constexpr const char* startPage = "/anasayfa.php";
inline constexpr const char* api = "/controller/soru_havuzu/api.php";
inline constexpr const char* lookup = "/controller/soru_havuzu/api.php/login.php";
inline constexpr const char* pushRegistration = "/controller/fcm/api.php";
inline constexpr const char* catalogue = "/vantrel/optik.php";
inline constexpr const char* ranker = "/vantrel/ranker.php";
inline constexpr const char* resultList = "/ditrask/api.php";
inline constexpr const char* resultDelete = "/vantrel/api.php";
inline constexpr const char* score = "/run.php";
inline constexpr const char* studentSignIn = "/aos-giris.php";
inline constexpr const char* health = "/healthz";
}  // namespace paths

// Name of the cookie that carries the session token between the web pages.
inline constexpr const char* kSessionCookie = "zenvor_oturum";

// Sign-in page, sign-in by token and the start page; failed sign-ins count
// against the user name in `throttle`.
// What stands between a client and the slow hashing of a sign-in.
struct SignInGuards {
    AttemptThrottle& perKey;       // a user name (known or not), a student code's client address
    AttemptThrottle& perAddress;   // a client address across every name it tries
    HashGate& hashes;              // how many hashes run at once
    const std::vector<std::string>& trustedProxies;  // see clientAddress
};

// The pages may be framed by the app origins of `policy`, and a sign-in form must
// come from this server's own page or theirs.
// The session cookie carries Secure as `cookies` says.
void addSignInRoutes(http::Router& server, Store& store, SignInGuards& guards, const WebPolicy& policy,
                     const CookiePolicy& cookies);
// QR test lookup, result upload and push-token registration.
void addMainApiRoutes(http::Router& server, Store& store);
// Catalogue, ranking figures, result list and deletion.
void addReportRoutes(http::Router& server, Store& store);
// Score text, student sign-in, QR pictures and the health check; wrong student
// codes count against the client's address.
void addOtherRoutes(http::Router& server, Store& store, SignInGuards& guards);

// The web application's files below /app/ (none when `app` is null) and the
// answers to OPTIONS requests, CORS preflights among them.
void addAppRoutes(http::Router& server, const AppFolder* app, const WebPolicy& policy);

// What a throttled sign-in is told, whether or not the name exists.
inline constexpr const char* kTooManyAttempts = "Çok fazla hatalı deneme. Lütfen biraz sonra tekrar deneyiniz.";
// What a sign-in is told when every hashing slot is taken (with 429 and Retry-After).
inline constexpr const char* kServerBusy = "Sunucu şu an çok yoğun. Lütfen birkaç saniye sonra tekrar deneyiniz.";

}  // namespace zenvor::server
