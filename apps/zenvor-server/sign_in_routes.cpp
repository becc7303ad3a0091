// The web pages of the main server that the app's web view shows.
#include "http_util.h"
#include "pages.h"
#include "routes.h"

namespace zenvor::server {

namespace {

constexpr const char* kWrongPassword = "Kullanıcı adı veya şifre hatalı!";
constexpr const char* kForeignForm = "Bu giriş formu başka bir siteden gönderildi; lütfen burada tekrar giriş yapınız.";
constexpr const char* kSessionExpired = "Oturumunuzun süresi dolmuş. Lütfen tekrar giriş yapınız.";

void setSessionCookie(const CookiePolicy& cookies, const http::Request& req, http::Response& res,
                      const std::string& token) {
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Lax" +
                                     (cookies.secure(req) ? "; Secure" : ""));
}

SignInForm formFrom(const http::Request& req) {
    return {formField(req, "corporation").value_or(""), formField(req, "app_key").value_or(""), "", ""};
}

void showSignIn(const WebPolicy& policy, const http::Request& req, http::Response& res) {
    replyHtml(res, signInPage(formFrom(req), policy.appOrigins()));
}

// After a sign-in the page hands the app its token, start page and remember
// choice; with remember on the app also keeps the name and password it was given.
void busy(http::Response& res, const HashGate& gate) {
    res.status = 429;
    res.set_header("Retry-After", std::to_string(gate.retryAfterSeconds()));
}

void signIn(Store& store, SignInGuards& guards, const WebPolicy& policy, const CookiePolicy& cookies,
            const http::Request& req, http::Response& res) {
    // Another site's page must not sign its visitor in under an account of its choosing.
    if (!policy.acceptsFormPost(req.get_header_value("Origin"), req.get_header_value("Sec-Fetch-Site"),
                                req.get_header_value("Host"))) {
        SignInForm form = formFrom(req);
        form.message = kForeignForm;
        replyHtml(res, signInPage(form, policy.appOrigins()));
        res.status = 403;
        return;
    }
    std::string username = formField(req, "user").value_or("");
    std::string password = formField(req, "password").value_or("");
    std::string remember = formField(req, "remember").value_or("") == "1" ? "1" : "0";
    SignInForm form = formFrom(req);
    form.username = username;
    // Counted by name, known or not, so that the answer tells no name apart, and
    // by address, so that one client cannot try name after name.
    const std::string byName = "user:" + username;
    const std::string byAddress = "address:" + clientAddress(req, guards.trustedProxies);
    // A slot first: past the few that hash at once, a flood is turned away
    // without costing the database anything either.
    auto pass = guards.hashes.enter();
    if (!pass) {
        form.message = kServerBusy;
        replyHtml(res, signInPage(form, policy.appOrigins()));
        busy(res, guards.hashes);
        return;
    }
    const bool nameFree = guards.perKey.take(byName);
    const bool addressFree = guards.perAddress.take(byAddress);
    if (!nameFree || !addressFree) {
        if (nameFree) guards.perKey.giveBack(byName);
        if (addressFree) guards.perAddress.giveBack(byAddress);
        form.message = kTooManyAttempts;
        replyHtml(res, signInPage(form, policy.appOrigins()));
        return;
    }
    auto user = store.signIn(username, password);
    pass.reset();
    if (!user) {
        guards.perKey.failed(byName);
        guards.perAddress.failed(byAddress);
        form.message = kWrongPassword;
        replyHtml(res, signInPage(form, policy.appOrigins()));
        return;
    }
    guards.perKey.succeeded(byName);
    // A success must not wipe the address's failures: one known account would.
    guards.perAddress.giveBack(byAddress);
    std::string token = store.openSession(user->id);
    MessageArgs args = {{"location", paths::startPage}, {"token", token}, {"remember", remember}};
    if (remember == "1") {
        args.emplace_back("username", username);
        args.emplace_back("password", password);
    }
    setSessionCookie(cookies, req, res, token);
    replyHtml(res, messagePage("Giriş başarılı", inPageMessage("login", args), {}, policy.appOrigins()));
}

void tokenSignIn(Store& store, const WebPolicy& policy, const CookiePolicy& cookies, const http::Request& req,
                 http::Response& res) {
    std::string token = queryValue(req, "token");
    auto user = queryValue(req, "action") == "token_login" ? store.userForToken(token) : std::nullopt;
    if (!user) {
        SignInForm form{queryValue(req, "corporation"), "", "", kSessionExpired};
        replyHtml(res, signInPage(form, policy.appOrigins()));
        return;
    }
    setSessionCookie(cookies, req, res, token);
    replyHtml(res, messagePage("Giriş başarılı", inPageMessage("login2", {{"token", token}}),
                               paths::startPage, policy.appOrigins()));
}

void showStartPage(Store& store, const WebPolicy& policy, const http::Request& req, http::Response& res) {
    auto user = store.userForToken(cookieValue(req, kSessionCookie));
    if (!user) {
        res.set_redirect(std::string(paths::signIn) + "?ver=2");
        return;
    }
    replyHtml(res, startPage(*user, store.tests(), policy.appOrigins()));
}

}  // namespace

void addSignInRoutes(http::Router& server, Store& store, SignInGuards& guards, const WebPolicy& policy,
                     const CookiePolicy& cookies) {
    server.Get(exactRoute(paths::signIn), [&policy](const http::Request& req, http::Response& res) {
        showSignIn(policy, req, res);
    });
    server.Post(exactRoute(paths::signIn),
                checked([&store, &guards, &policy, &cookies](const http::Request& req, http::Response& res) {
                    signIn(store, guards, policy, cookies, req, res);
                }));
    server.Get(exactRoute(paths::tokenSignIn),
               [&store, &policy, &cookies](const http::Request& req, http::Response& res) {
                   tokenSignIn(store, policy, cookies, req, res);
               });
    server.Get(exactRoute(paths::startPage),
               [&store, &policy](const http::Request& req, http::Response& res) {
                   showStartPage(store, policy, req, res);
               });
    // Signed in already (a screen went back to the main address): the start page.
    server.Get("/", [&store](const http::Request& req, http::Response& res) {
        const bool signedIn = store.userForToken(cookieValue(req, kSessionCookie)).has_value();
        res.set_redirect(signedIn ? std::string(paths::startPage) : std::string(paths::signIn) + "?ver=2");
    });
}

}  // namespace zenvor::server
