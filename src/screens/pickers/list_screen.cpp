/*
 * Fills a scrolling list from one query and turns a tap into a stored choice and the next scene.
 * start() calls fillList(), which runs the subclass's query and clones one row per result. Labels
 * come later, when update() sets up each entry from its row's name. listSize_ has to match the
 * list in mydata, since it is the bound checked before labelOf() and choose().
 */
#include "screens/pickers/list_screen.h"

#include <stdexcept>
#include <utility>

#include "state/screen_texts.h"

namespace zenvor::pickers {

// No query runs here: query() is pure virtual until the subclass is built, so filling waits for
// start().
ListScreen::ListScreen(const Services& services, std::string_view scene, const CatalogueLocation& location,
                       std::string nextScene, std::string backScene)
    : Scene(services),
      db(location(services), services.log),
      nextScene_(std::move(nextScene)),
      backScene_(std::move(backScene)) {
    useLayout(scene);
    gridLayout = &widget<ListGrid>("gridLayout");
    item = gridLayout->templateRow();
    if (item == nullptr) throw std::logic_error("list grid 'gridLayout' has no template row \"Item\"");
    scrollContent = &widget<Widget>("scrollContent");
    scrollRect = &widget<ScrollView>("scrollRect");
    handle("clickBtnGeri", [this] { clickBtnGeri(); });
    handle("OnClick", [this] { OnClick(); });
}

void ListScreen::start() { fillList(); }

// Entries read their index on the first frame they are active, once.
void ListScreen::update(double) {
    for (ListEntry& entry : entries_)
        if (entry.baslangic) setUp(entry);
}

void ListScreen::fillList() {
    listSize_ = runQuery();
    entries_.clear();
    // Rows are gathered first because removing them inside the loop would change the children
    // being walked. The template has no row index and stays.
    std::vector<const Widget*> old;
    for (const auto& child : gridLayout->children())
        if (RowIndex(*child)) old.push_back(child.get());
    for (const Widget* row : old) gridLayout->remove(*row);
    for (std::size_t i = 0; i < listSize_; ++i) addEntry(static_cast<int>(i));
    sizeContent();
    setText("emptyState", listSize_ == 0 ? texts::kEmptyList : "");
}

// A failed query leaves an empty list: the screen keeps working and only "back" leads on.
std::size_t ListScreen::runQuery() {
    try {
        return query(db);
    } catch (const SqliteException& e) {
        log().error(std::string("catalogue query failed: ") + e.what());
        // Drops rows left in mydata by an earlier fill, so the list agrees with the length 0
        // returned.
        clearList();
        return 0;
    }
}

void ListScreen::addEntry(int index) {
    std::unique_ptr<Widget> copy = item->clone();
    copy->rename(std::to_string(index));
    // With the template at y 0, cellHeight 40 and spacing 10, index 3 lands at 150.
    copy->place.y = item->place.y + index * (gridLayout->cellHeight + gridLayout->spacing);
    copy->active = true;
    Widget& row = gridLayout->add(std::move(copy));
    ListEntry entry;
    entry.row = &row;
    entry.testAdi = row.find<Label>("testAdi");
    entries_.push_back(entry);
}

void ListScreen::setUp(ListEntry& entry) {
    const std::optional<int> index = RowIndex(*entry.row);
    if (!index) return;  // the template itself never fills a label
    entry.baslangic = false;
    entry.id = *index;
    // The cast turns a negative id into a huge value, so one comparison rejects both ends.
    if (entry.testAdi != nullptr && static_cast<std::size_t>(entry.id) < listSize_)
        entry.testAdi->text = labelOf(static_cast<std::size_t>(entry.id));
}

void ListScreen::sizeContent() {
    const double height = gridLayout->contentHeight();
    scrollContent->setSize(kContentWidth, height);
    scrollRect->contentHeight = height;
}

void ListScreen::clickBtnGeri() { loadScene(backScene_); }

void ListScreen::OnClick() {
    const std::optional<int> row = pressedRow();
    if (!row) {
        log().error("list entry tapped without a row");
        return;
    }
    for (ListEntry& entry : entries_) {
        if (entry.row == nullptr || RowIndex(*entry.row) != row) continue;
        // A tap can come before the first update(); without this the id would still be -1 and the
        // tap would be dropped.
        if (entry.baslangic) setUp(entry);
        if (entry.id < 0 || static_cast<std::size_t>(entry.id) >= listSize_) return;
        choose(static_cast<std::size_t>(entry.id));
        loadScene(nextScene_);
        return;
    }
}

}  // namespace zenvor::pickers
