#pragma once
// The reports screen (scene "raporal"): lists the earlier results the report server
// keeps for this device, opens a chosen one in the result review ("sonuc") or
// deletes it on the server, and asks for the Excel and PDF exports.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/database_manager.h"
#include "outbox/outbox_service.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"
#include "platform/engine/widgets.h"
#include "state/settings.h"

namespace zenvor::reports {

// Shown in txtDurum whenever a request of the screen starts.
inline constexpr std::string_view kStatusWaiting =
    "Lütfen bekleyin.\nDosyanız hazır olduğunda otomatik olarak indirilecektir.";
// Stays in txtDurum once an export has been asked for: the file comes later.
inline constexpr std::string_view kStatusExportAsked =
    "Dosyanız hazır olduğunda otomatik olarak indirilecektir.";
// Shown in txtDurum when a request fails, with what the user can do on a line under it.
inline constexpr std::string_view kStatusFailed = "Bir hata oluştu";
inline constexpr std::string_view kListFailed =
    "Sonuçlarınız alınamadı; internet bağlantınızı kontrol edip bu ekranı yeniden açın.";
inline constexpr std::string_view kDeleteFailed = "Sonuç silinemedi; bağlantınızı kontrol edip yeniden deneyin.";
inline constexpr std::string_view kExportFailed = "Dosya istenemedi; bağlantınızı kontrol edip yeniden deneyin.";
// Width of the scrolled content, whatever the number of rows.
inline constexpr double kContentWidth = 313;

// One result row: the widgets of a copy of the "Item" template and its index.
struct rapor_item {
    Label* txtSonuc = nullptr;  // the counts of the result
    Label* txtTarih = nullptr;  // the date of the result
    Label* txtTest = nullptr;   // the book and test name
    Group* panel = nullptr;     // the details panel the row opens when chosen
    bool baslangic = false;     // set when the row becomes active; cleared by its set-up
    std::int32_t id = 0;        // zero-based index into mydata.sonuclar
};

class raporal final : public Scene {
public:
    static constexpr std::string_view kSceneName = "raporal";

    // `outbox`: the application's, whose count the status line follows; nullptr: none.
    raporal(const Services& services, DatabaseOptions database, outbox::OutboxService* outbox);

    // Each visit fetches the list again.
    void start() override;
    // Closes the details panel; else back to the screen the user came from, else home.
    void onBackKey() override;
    // Follows the outbox: says how many results wait, and fetches the list again
    // when one of them has been sent.
    void update(double frameSeconds) override;

    void sonuclariGetir();
    // Deletes mydata.secilenSonuc on the server; nothing is sent when none is chosen.
    void sonucSil();
    void excelListe();
    void pdfListe();
    // Opens the chosen result in the result review; nothing when none is chosen.
    void btnDetayClick();
    void panelKapat();
    void clickBtnGeri();
    // The oldest result the outbox gave up on ("not sent"): tried again, or deleted.
    void sendNotSentAgain();
    void discardNotSent();
    // A row's select control: shows the details panel and remembers the row's result.
    void selectRapor();
    // Replaces the rows by one per entry of mydata.sonuclar and sizes the content.
    void InitializeList();

    // Layout references.
    ListGrid* gridLayout = nullptr;
    Group* scrollContent = nullptr;
    ScrollView* scrollRect = nullptr;
    Group* panel = nullptr;
    Group* imgWait = nullptr;
    Label* txtDurum = nullptr;
    Group* pdfbtn = nullptr;
    Group* notSentBox = nullptr;   // a result not sent: its reason and the two answers
    Label* notSentText = nullptr;
    DatabaseManager db2;
    // The rows as InitializeList last built them, by index.
    std::vector<rapor_item> rows;

private:
    // An export's answer is the file on its way, not a list: its message stays.
    enum class Kind { List, Other, Export };
    // Shows the waiting state, logs the address and sends the GET.
    void startRequest(const std::string& url, Kind kind);
    Routine WaitForRequest(std::shared_ptr<HttpCall> call, Kind kind);
    void onAnswer(const std::string& body);
    void onFailure(const std::string& error, Kind kind);
    void onExportAsked();
    void setUpRow(Widget& row);
    // The status line: `base` and, when results wait in the outbox, how many.
    void showStatus(std::string base);
    int waitingNow() const;
    // Shows the oldest result not sent, or hides the box when there is none.
    void showNotSent();
    std::optional<std::int64_t> notSentShown_;

    outbox::OutboxService* outbox_;
    Settings settings_;  // server and export addresses
    std::string status_;     // the status line without the waiting count
    int waitingShown_ = 0;   // the outbox's count the status line shows
    bool listOut_ = false;   // a list request is out
    bool listAgain_ = false; // a result was sent while the list was out: fetch it again
};

// Registers "raporal" over the application's catalogue database, following `outbox`.
void RegisterReportsScene(SceneRegistry& registry, outbox::OutboxService* outbox);

}  // namespace zenvor::reports

namespace zenvor {
using reports::RegisterReportsScene;
}  // namespace zenvor
