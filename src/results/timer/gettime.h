#pragma once
// The test timer (scene "gettime"): counts the time a student works on a test, in the
// engine's frame time, with two confirmation questions that pause it (leave the test,
// finish the test); finishing opens the result review "sonuc". The same screen carries
// the student sign-in by code against the student sign-in server.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"
#include "platform/engine/widgets.h"
#include "results/timer/time_display.h"
#include "state/settings.h"

namespace zenvor::timer {

// The sign-in address: "<studentUrl>/aos-giris.php?ogrenci&verigonder=<veri, percent-encoded>".
std::string SignInAddress(const std::string& studentUrl, const std::string& veri);

// What a sign-in reply says: the user id after "OK|", or nothing.
struct SignInReply {
    bool accepted = false;  // the reply contains "OK"
    std::string userId;     // the piece after the first "|"; empty when there is none
};
SignInReply ReadSignInReply(const std::string& reply);

class gettime final : public Scene {
public:
    static constexpr std::string_view kSceneName = "gettime";

    explicit gettime(const Services& services);

    // While running: adds the frame's duration and shows the elapsed time.
    void update(double frameSeconds) override;
    // The back key asks first, as the back button does; with a question shown it
    // answers "stay".
    void onBackKey() override;

    void timerStart();
    // Stops and opens the result review.
    void timerStop();
    // The leave question: shown, the timer stops.
    void GeriButton();
    void CikisOnay();
    // Hides the leave question; the timer stays stopped.
    void CikisVazgec();
    // The finish question: shown, the timer stops.
    void isBitir();
    // Hides the finish question; the timer runs again.
    void isBitirVazgec();
    // Signs the student in with the code `veri`.
    void verigonder(const std::string& veri);

    // Elapsed running time in seconds. Kept in double precision: a 32-bit sum of
    // 1/60 s frames falls seconds behind within an hour.
    double timer = 0;
    Label* time = nullptr;
    bool timeStarted = false;
    Group* cgCikis = nullptr;
    Group* cgBitirme = nullptr;
    TimeSpan t;

private:
    void say(const char* text);
    Routine WaitForSignIn(HttpRequest get);

    Settings settings_;  // the student sign-in server's address
};

// Registers "gettime".
void RegisterTimerScene(SceneRegistry& registry);

}  // namespace zenvor::timer

namespace zenvor {
using timer::RegisterTimerScene;
}  // namespace zenvor
