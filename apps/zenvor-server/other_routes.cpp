// The score server, the student sign-in server, QR pictures and the health check.
#include "http_util.h"
#include "qr_png.h"
#include "routes.h"
#include "text.h"
#include "text/decimal.h"

namespace zenvor::server {

namespace {

// The net and score of the counts under the test's rule, and where the net
// stands among the results stored for that test.
void scoreText(Store& store, const http::Request& req, http::Response& res) {
    auto dogru = parseCount(queryValue(req, "dogru"));
    auto yanlis = parseCount(queryValue(req, "yanlis"));
    auto bos = parseCount(queryValue(req, "bos"));
    if (!dogru || !yanlis || !bos) {
        replyText(res, "Eksik ya da hatalı değer.", 400);
        return;
    }
    std::string sid = queryValue(req, "sid");
    auto test = store.testByCode(sid);
    if (!test) test = store.testByNumber(sid);
    int type = test ? test->type : 0;
    int questions = test ? static_cast<int>(test->cevaplar.size()) : *dogru + *yanlis + *bos;
    double net = *dogru;
    if (*yanlis != 0 && type != 0) net -= static_cast<double>(*yanlis) / type;
    if (net < 0) net = 0;
    double puan = questions ? net * 100.0 / questions : 0.0;
    Standing s = store.standing(test ? std::to_string(test->testNo) : sid, net);
    replyText(res, "Net: " + text::TwoDecimals(net) + " - Puan: " + text::TwoDecimals(puan) + " - Sıralama: " +
                       std::to_string(s.rank) + " / " + std::to_string(s.total));
}

// "OK|" and the user id on success; a failure must not contain "OK" anywhere.
// Wrong codes count against the client's address: a code is short enough to guess.
void studentSignIn(Store& store, SignInGuards& guards, const http::Request& req, http::Response& res) {
    const std::string attempts = "code:" + clientAddress(req, guards.trustedProxies);
    // A slot first: past the few that hash at once, a flood costs the database nothing.
    auto pass = guards.hashes.enter();
    if (!pass) {
        replyText(res, std::string("HATA|") + kServerBusy, 429);
        res.set_header("Retry-After", std::to_string(guards.hashes.retryAfterSeconds()));
        return;
    }
    if (!guards.perKey.take(attempts)) {
        replyText(res, std::string("HATA|") + kTooManyAttempts);
        return;
    }
    auto user = store.userForStudentCode(queryValue(req, "verigonder"));
    pass.reset();
    if (!user) {
        guards.perKey.failed(attempts);
        replyText(res, "HATA|Öğrenci kodu geçersiz.");
        return;
    }
    guards.perKey.succeeded(attempts);
    replyText(res, "OK|" + user->uid);
}

void qrPicture(Store& store, const http::Request& req, http::Response& res) {
    auto test = store.testByCode(req.matches[1]);
    if (!test) {
        replyText(res, "Bu QR koda ait test bulunamadı.", 404);
        return;
    }
    res.set_content(qrPng(test->qrCode), "image/png");
}

}  // namespace

void addOtherRoutes(http::Router& server, Store& store, SignInGuards& guards) {
    server.Get(exactRoute(paths::score), [&store](const http::Request& req, http::Response& res) {
        scoreText(store, req, res);
    });
    server.Get(exactRoute(paths::studentSignIn),
               [&store, &guards](const http::Request& req, http::Response& res) {
                   studentSignIn(store, guards, req, res);
               });
    server.Get(R"(/qr/(.+)\.png)", [&store](const http::Request& req, http::Response& res) {
        qrPicture(store, req, res);
    });
    server.Get(exactRoute(paths::health), [](const http::Request&, http::Response& res) {
        replyText(res, "ok");
    });
}

}  // namespace zenvor::server
