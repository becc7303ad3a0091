/*
 * Shows the counts of the last graded result and asks the score server for a ranking text. start
 * fixes the identifier and copies the counts from mydata, then SetScore builds the address from
 * these members and hands it to WaitForRequest. The routine resumes with the reply and writes its
 * body to txtsiralama as it stands. The layout can also trigger SetScore, which then repeats the
 * request with the values taken at start but with the QR text mydata holds at that moment.
 */
#include "results/score/hesapla_view.h"

#include "state/mydata.h"
#include "state/screen_texts.h"
#include "state/unique_id.h"

namespace zenvor::score {
namespace {

// Only the client's error text is looked at; one made of nothing but white space counts as
// success.
bool RequestSucceeded(const HttpResponse& response) {
    return response.error.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

}  // namespace

std::string CountsLine(std::int32_t dogru, std::int32_t yanlis, std::int32_t bos) {
    return "Doğru: " + std::to_string(dogru) + " - Yanlış: " + std::to_string(yanlis) +
           " - Boş: " + std::to_string(bos);
}

std::string ScoreAddress(const std::string& scoreUrl, const std::string& uid, std::int32_t dogru,
                         std::int32_t bos, std::int32_t yanlis, const std::string& sid) {
    return withQuery(scoreUrl + "/run.php", {{"uid", uid},
                                             {"dogru", std::to_string(dogru)},
                                             {"bos", std::to_string(bos)},
                                             {"yanlis", std::to_string(yanlis)},
                                             {"sid", sid},
                                             {"ogrcevap", ""}});
}

// The settings are copied, with defaults standing in when the services supply none, so the score
// address stays the same for the life of the scene.
hesaplaView::hesaplaView(const Services& services)
    : Scene(services), settings_(services.settings != nullptr ? *services.settings : Settings{}) {
    useLayout(kSceneName);
    gridLayout = &widget<ListGrid>("gridLayout");
    scrollContent = &widget<Group>("scrollContent");
    scrollRect = &widget<ScrollView>("scrollRect");
    txtsiralama = &widget<Label>("txtsiralama");
    txtdogru = &widget<Label>("txtdogru");
    txtyanlis = &widget<Label>("txtyanlis");
    txtbos = &widget<Label>("txtbos");
    handle("SetScore", [this] { SetScore(); });
    handle("gohome", [this] { gohome(); });
    handle("gografik", [this] { gografik(); });
}

void hesaplaView::start() {
    const Services& s = services();
    // Identifier and counts must be in place before SetScore below, which sends them at once.
    uid_ = GetUniqueID(s.preferences, s.clock, s.random, s.log);
    dogru = mydata().dogru;
    yanlis = mydata().yanlis;
    bos = mydata().bos;
    txtdogru->text = CountsLine(dogru, yanlis, bos);
    // Counts of 3, 0 and 2 clear the hint; three zeros show it.
    setText("emptyState", dogru + yanlis + bos > 0 ? "" : texts::kNoResultYet);
    ClearOldElement();
    SetScore();
}

void hesaplaView::SetScore() {
    const std::string url = ScoreAddress(settings_.scoreUrl, uid_, dogru, bos, yanlis, mydata().qr);
    log().info(url);
    startRoutine(WaitForRequest(HttpRequest{HttpRequest::Method::Get, url, {}}));
}

Routine hesaplaView::WaitForRequest(HttpRequest get) {
    const HttpResponse response = co_await request(services().http, get);
    // On failure the ranking label keeps its earlier text and the reason goes to the log.
    if (!RequestSucceeded(response)) {
        log().error("WWW Error: " + response.error);
        co_return;
    }
    log().info("WWW Ok! - result: " + response.body);
    txtsiralama->text = response.body;
}

void hesaplaView::ClearOldElement() { gridLayout->setRows(0); }

void hesaplaView::InitializeList() { ClearOldElement(); }

void hesaplaView::gohome() {
    const std::string wanted = mydata().Ogrenci ? "MainMenu" : "YgsOptikokuma";
    // A build without either menu goes home.
    loadScene(hasScene(wanted) ? wanted : "menu");
}

void hesaplaView::onBackKey() {
    if (!goBack()) gohome();
}

void hesaplaView::gografik() { loadScene("grafik"); }

void RegisterScoreScene(SceneRegistry& registry) { registry.add<hesaplaView>(std::string(hesaplaView::kSceneName)); }

}  // namespace zenvor::score
