/*
 * Shows the graded test as a scrolling list and sends its figures to the report server. start
 * looks up the chosen test, builds one row per key letter and then grades; the test and the counts
 * go into the shared mydata, from which the request is filled. Row taps travel from the layout's
 * handlers through onRow to the row object kept in rows_ under its index. hesapla starts
 * JsonVeriGetir, which waits for the reply as a routine, stores the figures and opens "grafik".
 * The grid owns the row widgets while rows_ holds objects that refer to them.
 */
#include "results/review/review_scene.h"

#include "catalogue/database_location.h"
#include "catalogue/guarded_lookup.h"
#include "results/review/grading.h"
#include "results/review/ranking_request.h"
#include "state/mydata.h"
#include "state/preference_keys.h"
#include "text/decimal.h"

namespace zenvor::review {

// Width of the scrolled content.
constexpr double kContentWidth = 425;
// Said in the list's place when there is no test to review against.
constexpr const char* kNoTest =
    "Bu sonucun testi katalogda yok: önce bir test seçin ya da yan menüden kataloğu güncelleyin.";

optikSourceSonuc::optikSourceSonuc(const Services& services) : Scene(services) {
    useLayout(kLayout);
    gridLayout = &widget<ListGrid>("gridLayout");
    item = gridLayout->templateRow();
    // InitializeNewItem clones this template for each question without checking it, so a layout
    // lacking it is stopped here.
    if (item == nullptr) throw std::logic_error("review layout: gridLayout has no row template \"Item\"");
    scrollContent = &widget<Group>("scrollContent");
    scrollRect = &widget<ScrollView>("scrollRect");
    kitap_adi = &widget<Label>("kitap_adi");
    test_adi = &widget<Label>("test_adi");
    dogru = &widget<Label>("dogru");
    yanlis = &widget<Label>("yanlis");
    bos = &widget<Label>("bos");
    sorusay = &widget<Label>("sorusay");
    net = &widget<Label>("net");
    txtInfo = &widget<Label>("txtInfo");
    LoadingPanel = &widget<Group>("LoadingPanel");

    handle("LoadingPanelOpen", [this] { LoadingPanelOpen(); });
    handle("LoadingPanelClose", [this] { LoadingPanelClose(); });
    handle("hesapla", [this] { hesapla(); });
    handle("goback", [this] { goback(); });
    handle("SecenekA", [this] { onRow(&optikitemSonuc::SecenekA); });
    handle("SecenekB", [this] { onRow(&optikitemSonuc::SecenekB); });
    handle("SecenekC", [this] { onRow(&optikitemSonuc::SecenekC); });
    handle("SecenekD", [this] { onRow(&optikitemSonuc::SecenekD); });
    handle("SecenekE", [this] { onRow(&optikitemSonuc::SecenekE); });
    handle("closeAll", [this] { onRow(&optikitemSonuc::closeAll); });
    handle("OnRemoveItem", [this] { OnRemoveItem(); });
    handle("OnClickItem", [] {});
    handle("EndEdit", [] {});
}

optikSourceSonuc::~optikSourceSonuc() {
    // The ranking routine writes to this scene's labels; it goes first.
    stopAllRoutines();
}

void optikSourceSonuc::start() {
    MyData& state = mydata();
    db = std::make_unique<DatabaseManager>(CatalogueDatabase(services()), log());
    state.test = TestOrNotFound(*db, state.secilenTestNo, log());
    // The screen still opens: KeyOf yields no letters for such a test, so no rows are built and
    // sorusay shows 0.
    if (IsNotFound(*state.test)) {
        log().error("result review: test " + state.secilenTestNo + " is not in the catalogue");
        setText("emptyState", kNoTest);
    }
    kitap_adi->text = state.secilenKitap;
    test_adi->text = state.test->test_adi;
    InitializeList();
    grade();
}

// Needs state.test to be set, which start does beforehand. Counts and net are written both to the
// labels and to mydata, so the ranking request and the score screen work with the numbers shown
// here.
void optikSourceSonuc::grade() {
    MyData& state = mydata();
    const std::string_view key = KeyOf(*state.test);
    const Grade g = GradeAnswers(state.ogrDersCevaplar, key);
    state.dogru = g.dogru;
    state.yanlis = g.yanlis;
    state.bos = g.bos;
    dogru->text = std::to_string(g.dogru);
    yanlis->text = std::to_string(g.yanlis);
    bos->text = std::to_string(g.bos);
    sorusay->text = std::to_string(key.size());
    net->text = text::TwoDecimals(ReviewNet(g));
    state.net = net->text;
}

void optikSourceSonuc::InitializeList() {
    ClearOldElement();
    const std::string_view key = mydata().test ? KeyOf(*mydata().test) : std::string_view();
    for (std::size_t i = 0; i < key.size(); ++i) InitializeNewItem(std::to_string(i));
    SetContentHeight();
}

void optikSourceSonuc::ClearOldElement() {
    // The row objects hold references to the grid's widgets, so they go before the rows
    // themselves. The template must outlast this step, as item is cloned again afterwards.
    rows_.clear();
    gridLayout->setRows(0);
}

void optikSourceSonuc::InitializeNewItem(const std::string& name) {
    std::unique_ptr<Widget> copy = item->clone();
    copy->rename(name);
    const std::optional<int> index = RowIndex(*copy);
    if (index) {
        const int perLine = gridLayout->columns > 0 ? gridLayout->columns : 1;
        const int line = *index / perLine;
        copy->place.x = item->place.x + (*index % perLine) * (gridLayout->cellWidth + gridLayout->spacing);
        copy->place.y = item->place.y + line * (gridLayout->cellHeight + gridLayout->spacing);
    }
    copy->active = true;
    // The grid takes ownership and copy is empty from here on, so the row binds to the returned
    // reference.
    Widget& added = gridLayout->add(std::move(copy));
    if (!index) return;  // only rows named by their index act
    auto row = std::make_unique<optikitemSonuc>(added, mydata().ogrDersCevaplar);
    // The row sets itself up as it becomes active.
    row->SetUp(mydata().test ? KeyOf(*mydata().test) : std::string_view());
    rows_[*index] = std::move(row);
}

void optikSourceSonuc::SetContentHeight() {
    const double height = gridLayout->contentHeight();
    scrollContent->setSize(kContentWidth, height);
    scrollRect->contentHeight = height;
}

void optikSourceSonuc::LoadingPanelOpen() {
    LoadingPanel->show();
    hesapla();
}

void optikSourceSonuc::LoadingPanelClose() { LoadingPanel->hide(); }

void optikSourceSonuc::hesapla() {
    startRoutine(JsonVeriGetir(services().preferences.get(prefkey::uid).value_or("")));
}

void optikSourceSonuc::goback() { loadScene("menu"); }

void optikSourceSonuc::onBackKey() {
    if (!goBack()) goback();
}

optikitemSonuc* optikSourceSonuc::row(int index) {
    auto it = rows_.find(index);
    return it == rows_.end() ? nullptr : it->second.get();
}

// A press outside a row, or on a row without an object in rows_, does nothing.
void optikSourceSonuc::onRow(void (optikitemSonuc::*action)()) {
    const std::optional<int> index = pressedRow();
    if (!index) return;
    if (optikitemSonuc* r = row(*index)) (r->*action)();
}

void optikSourceSonuc::OnRemoveItem() {
    const std::optional<int> index = pressedRow();
    if (!index) return;
    auto it = rows_.find(*index);
    if (it == rows_.end()) return;
    // The widget reference is taken before erase destroys the object that holds it, and the widget
    // itself goes last. The question's answer stays in the list.
    Widget& w = it->second->widget();
    rows_.erase(it);
    gridLayout->remove(w);
}

std::string optikSourceSonuc::reportUrl() const {
    return services().settings != nullptr ? services().settings->reportUrl : Settings{}.reportUrl;
}

// uid is taken by value so that the routine owns its text however long the caller's string lives.
Routine optikSourceSonuc::JsonVeriGetir(std::string uid) {
    MyData& state = mydata();
    // Filled by position, so the order must follow RankingQuery's members. ilce and il are both
    // strings, and a swap would still compile.
    RankingQuery query{std::move(uid),
                       state.test ? state.test->test_no : std::string(),
                       state.ilce,
                       state.il,
                       net->text,
                       state.dogru,
                       state.yanlis,
                       JoinAnswers(state.ogrDersCevaplar),
                       state.bos};
    const std::string address = RankingAddress(reportUrl(), query);
    log().info(address);

    HttpRequest get;
    get.url = address;
    const HttpResponse response = co_await request(services().http, get);

    RankingReply reply = ReadRankingReply(response);
    if (reply.figures) {
        txtInfo->text.clear();
        log().info(response.body);
        // Stored before the scene change so that the figures are in place when "grafik" starts. A
        // failed request leaves the earlier figures alone.
        state.siralamaVeri = *reply.figures;
        loadScene("grafik");
    } else {
        log().error("ranking request failed: " + reply.error + "; body: " + response.body);
        txtInfo->text = kRankingFailed;
    }
}

void RegisterReviewScene(SceneRegistry& registry) {
    registry.add<optikSourceSonuc>(kSceneHesapla);
    registry.add<optikSourceSonuc>(kSceneSonuc);
}

}  // namespace zenvor::review
