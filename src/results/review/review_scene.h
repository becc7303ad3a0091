#pragma once
// The result review: grades mydata.ogrDersCevaplar against the catalogue test's key
// when the screen starts, lists every question with its sign and, on request, fetches
// the ranking figures from the report server and opens the charts.
#include <map>
#include <memory>
#include <string>

#include "catalogue/database_manager.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"
#include "results/review/review_row.h"

namespace zenvor::review {

// The answer sheet opens this screen as "hesapla", the reports list as "sonuc".
inline constexpr const char* kSceneHesapla = "hesapla";
inline constexpr const char* kSceneSonuc = "sonuc";
// Both names share this layout.
inline constexpr const char* kLayout = "sonuc";

class optikSourceSonuc : public Scene {
public:
    explicit optikSourceSonuc(const Services& services);
    ~optikSourceSonuc() override;

    void start() override;
    // Back to the screen the user came from, else as "goback" (home).
    void onBackKey() override;

    void InitializeList();
    void ClearOldElement();
    void InitializeNewItem(const std::string& name);
    void SetContentHeight();
    void LoadingPanelOpen();
    void LoadingPanelClose();
    void hesapla();
    void goback();

    // The row with this index, or nullptr.
    optikitemSonuc* row(int index);

    Widget* item;
    ListGrid* gridLayout;
    Group* scrollContent;
    ScrollView* scrollRect;
    std::unique_ptr<DatabaseManager> db;
    Label* kitap_adi;
    Label* test_adi;
    Label* dogru;
    Label* yanlis;
    Label* bos;
    Label* sorusay;
    Label* net;
    Label* txtInfo;
    Group* LoadingPanel;

private:
    Routine JsonVeriGetir(std::string uid);
    void grade();
    std::string reportUrl() const;
    // Runs a row handler on the row holding the pressed control.
    void onRow(void (optikitemSonuc::*action)());
    void OnRemoveItem();

    std::map<int, std::unique_ptr<optikitemSonuc>> rows_;
};

// Registers the review under "hesapla" and "sonuc".
void RegisterReviewScene(SceneRegistry& registry);

}  // namespace zenvor::review

namespace zenvor {
using review::RegisterReviewScene;
}
