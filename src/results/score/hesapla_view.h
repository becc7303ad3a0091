#pragma once
// The score calculator (scene "hesaplaView"): shows the counts line, sends the counts
// with the device identifier and the book's QR code to the score server and shows
// its ranking text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"
#include "platform/engine/widgets.h"
#include "state/settings.h"

namespace zenvor::score {

// "Doğru: 0 - Yanlış: 0 - Boş: 0"
std::string CountsLine(std::int32_t dogru, std::int32_t yanlis, std::int32_t bos);

// The score request: "<scoreUrl>/run.php?uid=..&dogru=..&bos=..&yanlis=..&sid=..&ogrcevap=",
// every value percent-encoded.
std::string ScoreAddress(const std::string& scoreUrl, const std::string& uid, std::int32_t dogru,
                         std::int32_t bos, std::int32_t yanlis, const std::string& sid);

class hesaplaView final : public Scene {
public:
    static constexpr std::string_view kSceneName = "hesaplaView";

    explicit hesaplaView(const Services& services);

    // Fixes the device identifier, shows the counts, clears the rows and asks for the score.
    void start() override;
    // Back to the screen the user came from, else as "gohome".
    void onBackKey() override;

    void SetScore();
    void ClearOldElement();
    void InitializeList();
    // Home: "MainMenu" in student mode, "YgsOptikokuma" in teacher mode.
    void gohome();
    void gografik();

    // Layout references.
    ListGrid* gridLayout = nullptr;
    Group* scrollContent = nullptr;
    ScrollView* scrollRect = nullptr;
    Label* txtsiralama = nullptr;
    Label* txtdogru = nullptr;
    Label* txtyanlis = nullptr;
    Label* txtbos = nullptr;
    // The counts shown and sent: those of the last result the review graded (all 0
    // before any), so that the score asked for is the student's own.
    std::int32_t dogru = 0;
    std::int32_t yanlis = 0;
    std::int32_t bos = 0;

private:
    Routine WaitForRequest(HttpRequest get);

    Settings settings_;  // the score server's address
    std::string uid_;    // the device identifier fixed at start
};

// Registers "hesaplaView".
void RegisterScoreScene(SceneRegistry& registry);

}  // namespace zenvor::score

namespace zenvor {
using score::RegisterScoreScene;
}  // namespace zenvor
