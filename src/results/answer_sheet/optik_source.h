#pragma once
// The on-screen answer sheet "optikform": one answer row per letter of the chosen
// test's key. The sheet grades nothing; it keeps mydata.ogrDersCevaplar at one entry
// per question ("A".."E", or " " for none) for the result review "hesapla".
//
// Layout widgets: labels "kitap_adi" and "test_adi", scrollView "scrollRect" with the
// area "scrollContent", listGrid "gridLayout" whose template row "Item" holds the row
// widgets of optikitem. Row buttons call "SecenekA".."SecenekE", "OnRemoveItem",
// "OnClickItem" and "EndEdit"; screen buttons "hesapla", "gohome", "goback", "AddNewElement".
#include <string>
#include <vector>

#include "catalogue/database_manager.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"
#include "platform/engine/widgets.h"
#include "results/answer_sheet/optikitem.h"
#include "screens/pickers/catalogue_location.h"

namespace zenvor::answer_sheet {

using pickers::CatalogueLocation;

class optikSource final : public Scene {
public:
    // Width of the scrolled content; its height follows the rows.
    static constexpr double kContentWidth = 425;

    optikSource(const Services& services, const CatalogueLocation& location);

    // Looks up mydata.secilenTestNo into mydata.test, shows the book and the test, and
    // builds an empty sheet.
    void start() override;
    // Back to the screen the user came from (the test picker), else as "goback".
    void onBackKey() override;
    void goback();

    // Removes the old rows, then one blank answer and one row per letter of the key;
    // the caller has emptied the answer list. A test not in the catalogue gets no rows.
    void InitializeList();
    // Removes every row under the grid.
    void ClearOldElement();
    // A copy of the template named `name`, under the grid, active and set up.
    void InitializeNewItem(const std::string& name);
    // Content 425 wide and as high as the rows.
    void SetContentHeight();

    // The row of the pressed control, or nullptr.
    optikitem* pressedItem();
    const std::vector<optikitem>& items() const { return items_; }

    // Widgets of the layout; the layout owns them.
    Widget* item;  // the template row "Item"
    ListGrid* gridLayout;
    Widget* scrollContent;
    ScrollView* scrollRect;
    Label* kitap_adi;
    Label* test_adi;
    DatabaseManager db;

private:
    void registerHandlers();
    void onRow(void (optikitem::*action)());
    void OnRemoveItem();

    std::vector<optikitem> items_;
};

// Registers "optikform".
void RegisterAnswerSheetScene(SceneRegistry& registry,
                              CatalogueLocation location = pickers::DefaultCatalogueLocation);

}  // namespace zenvor::answer_sheet
