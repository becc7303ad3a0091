/*
 * Builds a picker's rows, labels them through the caller's function and sizes the scroll area,
 * with labelOf used only during fill() and not kept.
 */
#include "screens/places/place_list.h"

namespace zenvor::places {

PlaceList::PlaceList(Scene& scene, const PlaceListWidgets& names)
    : gridLayout(&scene.widget<ListGrid>(names.gridLayout)),
      scrollContent(&scene.widget<Group>(names.scrollContent)),
      scrollRect(&scene.widget<ScrollView>(names.scrollRect)),
      labelName_(names.label) {}

void PlaceList::fill(int count, const std::function<std::string(int)>& labelOf) {
    gridLayout->setRows(count);
    // Each row learns its entry from its own name, as the template's copies do.
    for (int i = 0; i < gridLayout->rowCount(); ++i) {
        Widget* row = gridLayout->row(i);
        const auto index = row != nullptr ? RowIndex(*row) : std::nullopt;
        // A missing row or a name without an index is passed over, and its label stays as it was.
        if (!index) continue;
        if (auto* label = row->find<Label>(labelName_)) label->text = labelOf(*index);
    }
    const double height = ContentHeight(count, gridLayout->cellHeight, gridLayout->spacing);
    scrollContent->setSize(kContentWidth, height);
    scrollRect->contentHeight = height;
}

}  // namespace zenvor::places
