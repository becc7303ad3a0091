/*
 * Sends the screen's requests and handles their answers through one coroutine. startRequest() puts
 * the screen in its waiting state and starts WaitForRequest(), which passes the outcome to
 * onAnswer(), onExportAsked() or onFailure(). A list answer replaces mydata().sonuclar, and
 * InitializeList() rebuilds the rows from it; selectRapor() then copies one result into
 * secilenSonuc, which btnDetayClick() and sonucSil() depend on. Meanwhile update() compares the
 * outbox's count with the one last shown and fetches the list again when it drops.
 */
#include "results/reports/raporal.h"

#include "catalogue/database_location.h"
#include "catalogue/guarded_lookup.h"
#include "results/reports/report_list.h"
#include "state/mydata.h"
#include "state/screen_texts.h"

namespace zenvor::reports {
namespace {

constexpr std::string_view kListPath = "/ditrask/api.php?action=sonuclari_getir";
constexpr std::string_view kDeletePath = "/vantrel/api.php?action=sonuclari_sil";

}  // namespace

raporal::raporal(const Services& services, DatabaseOptions database,
                 outbox::OutboxService* outbox)
    : Scene(services),
      db2(std::move(database), services.log),
      outbox_(outbox),
      settings_(services.settings != nullptr ? *services.settings : Settings{}) {
    useLayout(kSceneName);
    gridLayout = &widget<ListGrid>("gridLayout");
    scrollContent = &widget<Group>("scrollContent");
    scrollRect = &widget<ScrollView>("scrollRect");
    panel = &widget<Group>("panel");
    imgWait = &widget<Group>("imgWait");
    txtDurum = &widget<Label>("txtDurum");
    pdfbtn = &widget<Group>("pdfbtn");
    notSentBox = &widget<Group>("notSentBox");
    notSentText = &widget<Label>("notSentText");
    handle("sendNotSentAgain", [this] { sendNotSentAgain(); });
    handle("discardNotSent", [this] { discardNotSent(); });
    handle("sonuclariGetir", [this] { sonuclariGetir(); });
    handle("sonucSil", [this] { sonucSil(); });
    handle("excelListe", [this] { excelListe(); });
    handle("pdfListe", [this] { pdfListe(); });
    handle("btnDetayClick", [this] { btnDetayClick(); });
    handle("panelKapat", [this] { panelKapat(); });
    handle("clickBtnGeri", [this] { clickBtnGeri(); });
    handle("selectRapor", [this] { selectRapor(); });
}

void raporal::start() {
    // Recorded before the first request, so that the status line written there includes the count
    // and the first update() does not take it for a change.
    waitingShown_ = waitingNow();
    showNotSent();
    sonuclariGetir();
}

void raporal::update(double) {
    const int waiting = waitingNow();
    if (waiting == waitingShown_) return;
    // A fall from 2 to 1 leads to a new list; a rise from 1 to 2 just rewrites the status line.
    const bool sent = waiting < waitingShown_;
    waitingShown_ = waiting;
    showNotSent();  // one may have been given up
    // No second list request is started beside the first. Its answer may have been made before the
    // result arrived, so WaitForRequest() asks once more when it is done.
    if (sent && listOut_) listAgain_ = true;
    if (sent && !listOut_)
        sonuclariGetir();
    else
        showStatus(status_);
}

int raporal::waitingNow() const { return outbox_ != nullptr ? outbox_->waiting() : 0; }

void raporal::showStatus(std::string base) {
    // The text is kept without the count, so that a new count replaces the old one instead of
    // being added after it. The parameter is taken by value, which lets callers pass status_
    // itself.
    status_ = std::move(base);
    txtDurum->text = status_;
    if (waitingShown_ > 0)
        txtDurum->text += std::string(status_.empty() ? "" : "\n") + texts::WaitingUploads(waitingShown_);
}

void raporal::sonuclariGetir() {
    // Set before the request starts, so that update() postpones its own fetch until this one has
    // ended.
    listOut_ = true;
    startRequest(withQuery(settings_.reportUrl + std::string(kListPath), {{"uid", mydata().uid}}), Kind::List);
}

void raporal::sonucSil() {
    const auto& chosen = mydata().secilenSonuc;
    if (!chosen) {
        log().error("sonucSil: no result chosen");
        return;
    }
    // Sent as Kind::Other, so the answer goes through onAnswer(): a body that is a list replaces
    // the rows, and any other text redraws the list already held.
    startRequest(withQuery(settings_.reportUrl + std::string(kDeletePath),
                           {{"uid", mydata().uid}, {"sonuc_id", chosen->id}}),
                 Kind::Other);
}

void raporal::excelListe() { startRequest(settings_.excelExportUrl, Kind::Export); }

void raporal::pdfListe() { startRequest(settings_.pdfExportUrl, Kind::Export); }

void raporal::startRequest(const std::string& url, Kind kind) {
    // The waiting state switches opacity and input apart.
    showStatus(std::string(kStatusWaiting));
    imgWait->opacity = 1;
    // Stays off until onAnswer(), onExportAsked() or onFailure() turns it on again; an empty
    // answer leaves it off.
    pdfbtn->blocksInput = false;
    if (kind == Kind::List) panel->opacity = 1;
    log().info(url);
    if (services().http == nullptr) {
        // WaitForRequest() does not run in this case, so the flag is cleared here. Left set, it
        // would make update() postpone each later fetch with nothing to end the wait.
        listOut_ = false;
        onFailure("no HTTP client on this platform", kind);
        return;
    }
    startRoutine(WaitForRequest(services().http->send(HttpRequest{HttpRequest::Method::Get, url, {}}), kind));
}

// The parameters are taken by value because the coroutine goes on after startRequest() has
// returned; references could dangle once it resumes.
Routine raporal::WaitForRequest(std::shared_ptr<HttpCall> call, Kind kind) {
    const HttpResponse response = co_await request(std::move(call));
    // Cleared for failures too, and before the answer is handled, so that a failed list does not
    // hold back later ones.
    if (kind == Kind::List) listOut_ = false;
    if (!RequestSucceeded(response))
        onFailure(response.error, kind);
    else if (kind == Kind::Export)
        onExportAsked();
    else
        onAnswer(response.body);
    // Done after the first answer is handled, so its rows are built before the next request goes
    // out. The flag is cleared first, or the repeated request would repeat itself again.
    if (listAgain_) {
        listAgain_ = false;
        sonuclariGetir();
    }
}

void raporal::onAnswer(const std::string& body) {
    log().info("WWW Ok! - result: " + body);
    // An empty answer leaves the screen waiting, as it was.
    if (Trimmed(body).empty()) return;
    // A body that is not a list leaves sonuclar as it was; the steps below still end the waiting
    // state and rebuild the rows from it.
    if (auto list = ReadReportList(body)) {
        if (list->skipped > 0)
            log().error("results not read (not seven strings): " + std::to_string(list->skipped));
        mydata().sonuclar = std::move(list->results);
    }
    imgWait->opacity = 0;
    // The waiting text would go on saying "please wait" over the list.
    showStatus(mydata().sonuclar.empty() ? std::string(texts::kNoResults) : std::string());
    // Hidden whole: the panel holds the details buttons, which must not stay touchable unseen.
    panel->hide();
    pdfbtn->blocksInput = true;
    pdfbtn->opacity = 1;
    InitializeList();
}

// The body of the answer is not read, and the rows and the panel stay as they are.
void raporal::onExportAsked() {
    log().info("export asked for");
    imgWait->opacity = 0;
    pdfbtn->blocksInput = true;
    pdfbtn->opacity = 1;
    showStatus(std::string(kStatusExportAsked));
}

// The rows and sonuclar are not touched, so a failed fetch keeps the earlier list. The second
// status line depends on the kind of request that failed.
void raporal::onFailure(const std::string& error, Kind kind) {
    imgWait->opacity = 0;
    panel->hide();
    pdfbtn->blocksInput = true;
    log().error("hat : " + error);
    const std::string_view what = kind == Kind::List ? kListFailed : kind == Kind::Export ? kExportFailed : kDeleteFailed;
    showStatus(std::string(kStatusFailed) + "\n" + std::string(what));
}

void raporal::InitializeList() {
    const int count = static_cast<int>(mydata().sonuclar.size());
    gridLayout->setRows(count);
    // Each entry is reset, so no label pointer of the previous rows survives. This has to precede
    // the loop, because setUpRow() rejects an index outside rows.
    rows.assign(static_cast<std::size_t>(count), rapor_item{});
    for (int i = 0; i < gridLayout->rowCount(); ++i) {
        if (Widget* row = gridLayout->row(i)) setUpRow(*row);
    }
    // Follows the row count, so the content group and the scroll view both get the new height;
    // otherwise the scroll range would still be that of the previous list.
    const double height = ContentHeight(count, gridLayout->cellHeight, gridLayout->spacing);
    scrollContent->setSize(kContentWidth, height);
    scrollRect->contentHeight = height;
}

// A fresh copy becomes active once: it reads its index from its name and fills its labels.
void raporal::setUpRow(Widget& row) {
    const auto index = RowIndex(row);
    // Checked before rows and sonuclar are indexed. One check serves both, since InitializeList()
    // has just sized rows from sonuclar.
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= rows.size()) return;
    rapor_item& item = rows[static_cast<std::size_t>(*index)];
    item.baslangic = true;
    item.txtSonuc = row.find<Label>("txtSonuc");
    item.txtTarih = row.find<Label>("txtTarih");
    item.txtTest = row.find<Label>("txtTest");
    item.panel = panel;

    item.baslangic = false;
    item.id = *index;
    const rapor& r = mydata().sonuclar[static_cast<std::size_t>(item.id)];
    const Test test = TestOrNotFound(db2, r.sid, log());
    // A label the row does not have is skipped, and the others are still filled.
    if (item.txtSonuc != nullptr) item.txtSonuc->text = SonucText(r);
    if (item.txtTarih != nullptr) item.txtTarih->text = r.tarih;
    if (item.txtTest != nullptr) item.txtTest->text = TestText(test);
}

void raporal::selectRapor() {
    const auto row = pressedRow();
    if (!row || *row < 0 || static_cast<std::size_t>(*row) >= rows.size()) return;
    const rapor_item& item = rows[static_cast<std::size_t>(*row)];
    // rows and sonuclar are separate lists, and sonuclar is shared state, so the index is checked
    // against its present size too.
    if (static_cast<std::size_t>(item.id) >= mydata().sonuclar.size()) return;
    if (item.panel != nullptr) item.panel->show();
    // A copy, so the choice stays valid when a later answer replaces sonuclar.
    mydata().secilenSonuc = mydata().sonuclar[static_cast<std::size_t>(item.id)];
}

void raporal::btnDetayClick() {
    if (!mydata().secilenSonuc) {
        log().error("btnDetayClick: no result chosen");
        return;
    }
    // Copied first, because the lines below write to the same shared state.
    const rapor s = *mydata().secilenSonuc;
    std::vector<std::string> answers = AnswerList(s.oc);
    mydata().test = TestOrNotFound(db2, s.sid, log());
    // The review looks its test up from the choice: a stored result is reviewed
    // against its own test, whatever was last picked in the catalogue.
    mydata().secilenTestNo = s.sid;
    // The name is left empty for a test the catalogue lacks, so that placeholder text does not
    // pass for a book.
    mydata().secilenKitap = IsNotFound(*mydata().test) ? std::string() : mydata().test->kitap_adi;
    mydata().ogrDersCevaplar = std::move(answers);
    // Comes last, once the test, its number, the book and the answers are in the shared state for
    // the review.
    loadScene("sonuc");
}

void raporal::panelKapat() { panel->hide(); }

void raporal::clickBtnGeri() { loadScene("menu"); }

// The list makes room for the box while a result is not sent.
void raporal::showNotSent() {
    constexpr double kListHeight = 1240, kListHeightWithBox = 940;
    const std::vector<outbox::PendingUpload> notSent =
        outbox_ != nullptr ? outbox_->notSent() : std::vector<outbox::PendingUpload>{};
    if (notSent.empty()) {
        notSentShown_.reset();
        notSentBox->hide();
        scrollRect->setSize(scrollRect->place.w, kListHeight);
        return;
    }
    const outbox::PendingUpload& oldest = notSent.front();
    // Remembered so that the two buttons act on the result the user was shown, even if another has
    // become the oldest since.
    notSentShown_ = oldest.id;
    // An upload without a test number skips the lookup. The box then names it by its QR code, as
    // it does when the lookup finds no test.
    const Test test = oldest.testNo.empty() ? Test::notFound() : TestOrNotFound(db2, oldest.testNo, log());
    const std::string what = test.test_no != Test::notFound().test_no ? TestText(test) : "QR " + oldest.code;
    std::string text = std::string(texts::kNotSent) + what + "\n" + oldest.lastError;
    // With three results not sent, the box describes the oldest and this line counts the other
    // two.
    if (notSent.size() > 1) text += "\n" + texts::MoreNotSent(static_cast<int>(notSent.size()) - 1);
    notSentText->text = text;
    notSentBox->show();
    scrollRect->setSize(scrollRect->place.w, kListHeightWithBox);
}

void raporal::sendNotSentAgain() {
    if (outbox_ == nullptr || !notSentShown_) return;
    outbox_->sendAgain(*notSentShown_);
    // The count may have changed with this call. Taking it over here keeps update() from handling
    // the same change again, and a later drop is measured from the new value.
    waitingShown_ = waitingNow();
    showStatus(status_);
    showNotSent();
}

void raporal::discardNotSent() {
    if (outbox_ == nullptr || !notSentShown_) return;
    outbox_->discard(*notSentShown_);
    // Moves the box on to the next result not sent, or hides it after the last.
    showNotSent();
}

void raporal::onBackKey() {
    if (panel != nullptr && panel->shown()) {
        panelKapat();
    } else if (!goBack()) {
        clickBtnGeri();
    }
}

void RegisterReportsScene(SceneRegistry& registry, outbox::OutboxService* outbox) {
    // The function keeps the plain outbox pointer, so the outbox must outlive the scenes made
    // here. The database options are obtained anew for each scene.
    registry.add(std::string(raporal::kSceneName), [outbox](const Services& services) {
        return std::make_unique<raporal>(services, CatalogueDatabase(services), outbox);
    });
}

}  // namespace zenvor::reports
