/*
 * Runs a clock and signs a student in. update adds frame time while timeStarted is set; the
 * buttons switch that flag and open or close the exit and finish panels. The sign-in goes from the
 * layout's code field through verigonder to WaitForSignIn, which reads the reply with
 * ReadSignInReply, stores the user id and changes scene. The preferences are written only after
 * the reply has passed both checks, so a refused or failed sign-in leaves the stored user as it
 * was.
 */
#include "results/timer/gettime.h"

#include "state/preference_keys.h"

namespace zenvor::timer {
namespace {

bool RequestSucceeded(const HttpResponse& response) {
    return response.error.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

}  // namespace

std::string SignInAddress(const std::string& studentUrl, const std::string& veri) {
    return withQuery(studentUrl + "/aos-giris.php?ogrenci", {{"verigonder", veri}});
}

// Splits the reply at its bars. For "OK|42|x" the bars are at 2 and 5, so the id is the 2
// characters from position 3, "42"; without a second bar it runs to the end. "OK" may stand
// anywhere in the text, and with no bar the reply is accepted with an empty userId.
SignInReply ReadSignInReply(const std::string& reply) {
    SignInReply read;
    read.accepted = reply.find("OK") != std::string::npos;
    if (!read.accepted) return read;
    const auto bar = reply.find('|');
    if (bar == std::string::npos) return read;
    const auto next = reply.find('|', bar + 1);
    read.userId = reply.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
    return read;
}

gettime::gettime(const Services& services)
    : Scene(services), settings_(services.settings != nullptr ? *services.settings : Settings{}) {
    useLayout(kSceneName);
    time = &widget<Label>("time");
    cgCikis = &widget<Group>("cgCikis");
    cgBitirme = &widget<Group>("cgBitirme");
    handle("timerStart", [this] { timerStart(); });
    handle("timerStop", [this] { timerStop(); });
    handle("GeriButton", [this] { GeriButton(); });
    handle("CikisOnay", [this] { CikisOnay(); });
    handle("CikisVazgec", [this] { CikisVazgec(); });
    handle("isBitir", [this] { isBitir(); });
    handle("isBitirVazgec", [this] { isBitirVazgec(); });
    // The layout's code field carries the text the sign-in sends.
    handle("verigonder", [this] {
        // The field is optional: a layout without it yields an empty text, which verigonder
        // answers with kNoCode.
        const auto* code = widgets().find<TextInput>("ogrenciKodu");
        verigonder(code != nullptr ? code->text : std::string());
    });
}

void gettime::update(double frameSeconds) {
    if (!timeStarted) return;
    timer += frameSeconds;
    t = SpanOfSeconds(timer);
    time->text = DisplayText(t);
}

// The sum in timer is kept, so the clock goes on from where it stopped.
void gettime::timerStart() { timeStarted = true; }

void gettime::timerStop() {
    timeStarted = false;
    loadScene("sonuc");
}

void gettime::GeriButton() {
    cgCikis->show();
    timeStarted = false;
}

void gettime::CikisOnay() { loadScene("menu"); }

void gettime::onBackKey() {
    // The finish panel is asked first, so with both panels open the back key closes that one.
    if (cgBitirme->shown()) {
        isBitirVazgec();
    } else if (cgCikis->shown()) {
        CikisVazgec();
    } else {
        GeriButton();
    }
}

void gettime::CikisVazgec() {
    cgCikis->hide();
    timeStarted = false;
}

void gettime::isBitir() {
    cgBitirme->show();
    timeStarted = false;
}

void gettime::isBitirVazgec() {
    cgBitirme->hide();
    timeStarted = true;
}

namespace {
constexpr const char* kSigningIn = "Giriş yapılıyor...";
constexpr const char* kRefused = "Giriş yapılamadı: öğrenci kodunuzu kontrol edin.";
constexpr const char* kNoConnection = "Sunucuya ulaşılamadı: internet bağlantınızı kontrol edin.";
constexpr const char* kNoCode = "Önce öğrenci kodunuzu yazın.";
}  // namespace

void gettime::verigonder(const std::string& veri) {
    // Nothing typed would only come back refused, as a wrong code does.
    if (veri.find_first_not_of(" \t\r\n") == std::string::npos) {
        say(kNoCode);
        return;
    }
    const std::string url = SignInAddress(settings_.studentUrl, veri);
    log().info(url);
    // send is called directly below on this pointer, so a missing client has to be caught here.
    if (services().http == nullptr) {
        log().error("WWW Error: no HTTP client on this platform");
        return;
    }
    // send is called now, outside the routine; the routine keeps the call through its by-value
    // parameter and waits for the response.
    startRoutine(WaitForSignIn(services().http->send(HttpRequest{HttpRequest::Method::Get, url, {}})));
}

// The sign-in's outcome in one line under the code field, when the layout has one.
void gettime::say(const char* text) { setText("girisDurum", text); }

Routine gettime::WaitForSignIn(std::shared_ptr<HttpCall> call) {
    say(kSigningIn);
    const HttpResponse response = co_await request(std::move(call));
    if (!RequestSucceeded(response)) {
        log().error("WWW Error: " + response.error);
        say(kNoConnection);
        co_return;
    }
    log().info("WWW Ok! - result: " + response.body);
    const SignInReply reply = ReadSignInReply(response.body);
    if (!reply.accepted) {
        log().info("gelenveri : " + response.body);
        say(kRefused);
        co_return;
    }
    // "OK" without a user id after a bar would store an empty uid over the device's.
    if (reply.userId.empty()) {
        log().error("sign-in reply without a user id: " + response.body);
        say(kRefused);
        co_return;
    }
    // The ranking request reads this same key, so after a sign-in it carries the signed-in user's
    // id.
    services().preferences.set(prefkey::uid, reply.userId);
    services().preferences.set(prefkey::tur, "ogrenci");
    // A build without the main menu goes home, where the signed-in user carries on.
    loadScene(hasScene("MainMenu") ? "MainMenu" : "menu");
}

void RegisterTimerScene(SceneRegistry& registry) { registry.add<gettime>(std::string(gettime::kSceneName)); }

}  // namespace zenvor::timer
