#pragma once
// A catalogue list screen: one catalogue query fills a scrolling list whose entries
// are copies of the template row "Item", named by their index ("0", "1", ...). A tap
// on an entry stores the choice in mydata and loads the next screen.
//
// Layout widgets: "gridLayout" (listGrid) holding the template row "Item", "scrollContent" (the content area), "scrollRect"
// (scrollView); in every row a label "testAdi" and a button calling "OnClick". A
// button calls "clickBtnGeri" to go back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/database_manager.h"
#include "platform/engine/scene.h"
#include "platform/engine/widgets.h"
#include "screens/pickers/catalogue_location.h"

namespace zenvor::pickers {

// One entry of the list.
struct ListEntry {
    Widget* row = nullptr;     // the copy under the grid; the layout owns it
    Label* testAdi = nullptr;  // the entry's label
    bool baslangic = true;     // the entry became active and has not read its index yet
    std::int32_t id = -1;      // its index in the list held in mydata, read from its name
};

class ListScreen : public Scene {
public:
    // Width of the content area; its height follows the rows.
    static constexpr double kContentWidth = 313;

    void start() override;
    void update(double frameSeconds) override;
    // The back key does what the back button does: the previous picker.
    void onBackKey() override { clickBtnGeri(); }

    // The back button.
    void clickBtnGeri();
    // A tap on the entry holding the pressed control.
    void OnClick();

    // Runs the query into mydata, then rebuilds the entries and sizes the content.
    void fillList();

    const std::vector<ListEntry>& entries() const { return entries_; }

    // Widgets of the layout; the layout owns them.
    Widget* item;  // the template row "Item"
    ListGrid* gridLayout;
    Widget* scrollContent;
    ScrollView* scrollRect;

protected:
    ListScreen(const Services& services, std::string_view scene, const CatalogueLocation& location,
               std::string nextScene, std::string backScene);

    // Runs the screen's query, stores the result in its mydata list and returns its length.
    virtual std::size_t query(DatabaseManager& db) = 0;
    // The label of element `index` of the stored list.
    virtual std::string labelOf(std::size_t index) const = 0;
    // Stores element `index` of the stored list as the choice.
    virtual void choose(std::size_t index) = 0;
    // Empties the stored list (after a failed query).
    virtual void clearList() = 0;

    DatabaseManager db;

private:
    std::size_t runQuery();
    void addEntry(int index);
    void setUp(ListEntry& entry);
    void sizeContent();

    std::string nextScene_;
    std::string backScene_;
    std::size_t listSize_ = 0;
    std::vector<ListEntry> entries_;
};

}  // namespace zenvor::pickers
