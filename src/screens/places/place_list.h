#pragma once
// The list of a picker screen: rows copied from the grid's "Item" template, one per
// entry, each labelled through its index, and the scrolling content sized to them.
#include <functional>
#include <string>

#include "platform/engine/scene.h"
#include "platform/engine/widgets.h"

namespace zenvor::places {

// Names of the list's widgets in a picker layout.
struct PlaceListWidgets {
    std::string gridLayout = "gridLayout";        // the list grid holding the rows
    std::string scrollContent = "scrollContent";  // the scrolling content area (group)
    std::string scrollRect = "scrollRect";        // the scroll view
    std::string label = "testAdi";                // each row's label, a child of the row
};

// Width of the content area, whatever the number of rows.
inline constexpr double kContentWidth = 313;

class PlaceList {
public:
    // Binds the widgets (throws std::logic_error when the layout lacks one).
    PlaceList(Scene& scene, const PlaceListWidgets& names = {});

    // Replaces the rows by `count` rows, row i labelled labelOf(i), and sizes the
    // content area to kContentWidth x the rows' height.
    void fill(int count, const std::function<std::string(int)>& labelOf);

    ListGrid* gridLayout;
    Group* scrollContent;
    ScrollView* scrollRect;

private:
    std::string labelName_;
};

}  // namespace zenvor::places
