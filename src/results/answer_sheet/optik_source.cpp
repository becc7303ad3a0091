/*
 * Runs the answer sheet scene: one row and one blank answer per letter of the chosen test's key,
 * with presses routed to the row they came from. start() fills the shared mydata, then
 * InitializeList() builds the rows in step with mydata.ogrDersCevaplar. items_ holds an optikitem
 * for each row widget under gridLayout, so the two are changed together when rows are built,
 * cleared or removed.
 */
#include "results/answer_sheet/optik_source.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "catalogue/guarded_lookup.h"
#include "state/mydata.h"
#include "state/screen_texts.h"

namespace zenvor::answer_sheet {

optikSource::optikSource(const Services& services, const CatalogueLocation& location)
    : Scene(services), db(location(services), services.log) {
    useLayout("optikform");
    gridLayout = &widget<ListGrid>("gridLayout");
    item = gridLayout->templateRow();
    if (item == nullptr) throw std::logic_error("list grid 'gridLayout' has no template row \"Item\"");
    scrollContent = &widget<Widget>("scrollContent");
    scrollRect = &widget<ScrollView>("scrollRect");
    kitap_adi = &widget<Label>("kitap_adi");
    test_adi = &widget<Label>("test_adi");
    registerHandlers();
}

void optikSource::registerHandlers() {
    handle("hesapla", [this] { loadScene("hesapla"); });
    handle("gohome", [this] { loadScene("optikformders"); });
    // The way back names a menu this build may lack: then back to the test picker.
    handle("goback", [this] { goback(); });
    // Despite its name this adds no row; it opens the scene "ogretmen".
    handle("AddNewElement", [this] { loadScene("ogretmen"); });
    handle("SecenekA", [this] { onRow(&optikitem::SecenekA); });
    handle("SecenekB", [this] { onRow(&optikitem::SecenekB); });
    handle("SecenekC", [this] { onRow(&optikitem::SecenekC); });
    handle("SecenekD", [this] { onRow(&optikitem::SecenekD); });
    handle("SecenekE", [this] { onRow(&optikitem::SecenekE); });
    handle("OnRemoveItem", [this] { OnRemoveItem(); });
    handle("OnClickItem", [] {});
    handle("EndEdit", [] {});
}

void optikSource::goback() { loadScene(hasScene("YgsOptikokuma") ? "YgsOptikokuma" : "testler"); }

void optikSource::onBackKey() {
    // goBack() is the inherited step back; goback(), with a small b, is this scene's fixed way
    // out, used when the former returns false.
    if (!goBack()) goback();
}

void optikSource::start() {
    mydata().test = TestOrNotFound(db, mydata().secilenTestNo, log());
    kitap_adi->text = mydata().secilenKitap;
    test_adi->text = mydata().test->test_adi;
    // InitializeList() only appends, so the answers of an earlier sheet must go first, or the list
    // would outgrow the key.
    mydata().ogrDersCevaplar.clear();
    InitializeList();
    setText("emptyState", IsNotFound(*mydata().test) ? texts::kNoTestChosen : "");
}

void optikSource::InitializeList() {
    ClearOldElement();
    // The not-found record carries "-1" as its key; that is no question.
    const Test& test = *mydata().test;
    // The key "ABCD" makes rows "0" to "3" and four blanks; taken as a key, "-1" would make two
    // rows.
    const std::string key = IsNotFound(test) ? std::string() : test.cevaplar;
    for (std::size_t i = 0; i < key.size(); ++i) {
        mydata().ogrDersCevaplar.emplace_back(" ");
        InitializeNewItem(std::to_string(i));
    }
    SetContentHeight();
}

void optikSource::ClearOldElement() {
    items_.clear();
    // Gathered first, since removing a child while walking children() would disturb the loop.
    std::vector<const Widget*> rows;
    for (const auto& child : gridLayout->children())
        if (RowIndex(*child)) rows.push_back(child.get());
    for (const Widget* row : rows) gridLayout->remove(*row);
}

void optikSource::InitializeNewItem(const std::string& name) {
    std::unique_ptr<Widget> copy = item->clone();
    copy->rename(name);
    const int index = RowIndex(*copy).value_or(0);
    // Offset from the template: with cellHeight 40 and spacing 5, index 3 gets the template's y
    // plus 135.
    copy->place.y = item->place.y + index * (gridLayout->cellHeight + gridLayout->spacing);
    copy->active = true;
    optikitem& row = items_.emplace_back(gridLayout->add(std::move(copy)));
    row.setUp(mydata().test ? mydata().test->cevaplar : std::string());
}

void optikSource::SetContentHeight() {
    const double height = gridLayout->contentHeight();
    scrollContent->setSize(kContentWidth, height);
    scrollRect->contentHeight = height;
}

optikitem* optikSource::pressedItem() {
    const std::optional<int> index = pressedRow();
    if (!index) return nullptr;
    // Searches by id, not by position, because removing a row shifts the later ones: once the row
    // at 1 is gone, the row with id 2 sits at position 1.
    for (optikitem& row : items_)
        if (row.id == *index) return &row;
    return nullptr;
}

void optikSource::onRow(void (optikitem::*action)()) {
    if (optikitem* row = pressedItem()) (row->*action)();
}

// The row goes; its answer stays in the list, which keeps one entry per question.
void optikSource::OnRemoveItem() {
    optikitem* row = pressedItem();
    if (row == nullptr) return;
    // Taken before the erase, which moves later rows into this slot, so that row->row would no
    // longer be the pressed row's widget.
    const Widget* widget = row->row;
    items_.erase(items_.begin() + (row - items_.data()));
    gridLayout->remove(*widget);
}

void RegisterAnswerSheetScene(SceneRegistry& registry, CatalogueLocation location) {
    // The factory keeps its own location, and each scene it makes calls that to find its database.
    registry.add("optikform", [location = std::move(location)](const Services& s) {
        return std::make_unique<optikSource>(s, location);
    });
}

}  // namespace zenvor::answer_sheet
