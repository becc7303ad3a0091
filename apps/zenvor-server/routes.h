#pragma once
// The request handlers, grouped by the server role the app sees them under.
#include <httplib.h>

#include "store.h"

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

// Sign-in page, sign-in by token and the start page.
void addSignInRoutes(httplib::Server& server, Store& store);
// QR test lookup, result upload and push-token registration.
void addMainApiRoutes(httplib::Server& server, Store& store);
// Catalogue, ranking figures, result list and deletion.
void addReportRoutes(httplib::Server& server, Store& store);
// Score text, student sign-in, QR pictures and the health check.
void addOtherRoutes(httplib::Server& server, Store& store);

}  // namespace zenvor::server
