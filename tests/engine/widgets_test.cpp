// The widget model and layouts read from JSON.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/engine/layout.h"
#include "platform/engine/widgets.h"

namespace zenvor {
namespace {

// Broken JSON syntax makes json::parse throw its own exception before ParseLayout runs, so a
// LayoutError from here is about the layout's content.
SceneLayout Parse(const char* text) { return ParseLayout(nlohmann::json::parse(text), "test"); }

// Two labels are called "title", one in the panel and one in the grid's template row "Item", so
// the tests reach them by path. With cellHeight 120 and spacing 10, rows start 130 apart.
const char* kPanelLayout = R"({
  "scene": "demo",
  "widgets": [
    {"type": "group", "name": "panel", "place": [0, 100, 1080, 600], "children": [
      {"type": "label", "name": "title", "text": "Sonuç"},
      {"type": "button", "name": "send", "text": "Gönder", "onPress": "sendResult"}
    ]},
    {"type": "scrollView", "name": "scroll", "children": [
      {"type": "listGrid", "name": "grid", "cellHeight": 120, "spacing": 10, "children": [
        {"type": "group", "name": "Item", "children": [
          {"type": "label", "name": "title", "text": "row"}
        ]}
      ]}
    ]}
  ],
  "values": {"c1": 100}
})";

TEST(Widgets, LayoutGivesWidgetsTheirTextsPlacesHandlersAndValues) {
    SceneLayout layout = Parse(kPanelLayout);
    EXPECT_EQ(layout.scene, "demo");
    // The text gives no canvas size, so this width has to come from the parsing side.
    EXPECT_EQ(layout.canvasWidth, 1080);
    Group* panel = layout.root->find<Group>("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->place.y, 100);
    EXPECT_EQ(layout.root->find<Label>("panel/title")->text, "Sonuç");
    // A bare name also reaches a nested widget: "send" sits inside "panel".
    EXPECT_EQ(layout.root->find<Button>("send")->onPress, "sendResult");
    EXPECT_EQ(layout.values.at("c1"), 100);
    EXPECT_EQ(layout.root->find<Label>("send"), nullptr) << "a widget of another kind is not found";
}

TEST(Widgets, HiddenPanelTakesNoTouchesForItsChildren) {
    SceneLayout layout = Parse(kPanelLayout);
    Group& panel = *layout.root->find<Group>("panel");
    const Button& send = *layout.root->find<Button>("send");
    panel.hide();
    EXPECT_EQ(panel.opacity, 0);
    EXPECT_FALSE(panel.blocksInput);
    // Nothing on the button itself was changed; both answers must come from the hidden group above
    // it.
    EXPECT_FALSE(IsShown(send));
    EXPECT_FALSE(TakesInput(send));
    panel.show();
    EXPECT_EQ(panel.opacity, 1);
    EXPECT_TRUE(IsShown(send));
    EXPECT_TRUE(TakesInput(send));
    // Transparent but still taking touches, as a faded-out preview does.
    panel.opacity = 0;
    EXPECT_FALSE(IsShown(send));
    // blocksInput was left alone here, so opacity decides what is shown and has no say in touches.
    EXPECT_TRUE(TakesInput(send));
}

TEST(Widgets, ListRowsAreCopiesOfTheTemplateNamedByIndex) {
    SceneLayout layout = Parse(kPanelLayout);
    ListGrid& grid = *layout.root->find<ListGrid>("grid");
    EXPECT_FALSE(grid.templateRow()->active) << "the template itself is never shown";
    grid.setRows(3);
    ASSERT_EQ(grid.rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        Widget* row = grid.row(i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->name(), std::to_string(i));
        EXPECT_EQ(RowIndex(*row), i);
        EXPECT_TRUE(row->active);
        // A row starts one cell plus one gap below the last, 120 + 10, so the three lie at 0, 130
        // and 260.
        EXPECT_EQ(row->place.y, i * 130.0);
    }
    // The template is named "Item", which is no number, so it has no index.
    EXPECT_EQ(RowIndex(*grid.templateRow()), std::nullopt);
    // Each row has its own copy of the template's children.
    layout.root->find<Label>("grid/1/title")->text = "changed";
    EXPECT_EQ(layout.root->find<Label>("grid/0/title")->text, "row");
    EXPECT_EQ(layout.root->find<Label>("grid/Item/title")->text, "row");
    grid.setRows(1);
    EXPECT_EQ(grid.rowCount(), 1);
    // After shrinking, an index past the end gives null and does not throw.
    EXPECT_EQ(grid.row(1), nullptr);
}

// There is one gap fewer than there are rows: 3 rows of 120 with spacing 10 make 360 + 20 = 380.
// Zero rows must give 0, not the -10 that the plain formula would yield.
TEST(Widgets, ContentHeightIsRowsTimesCellPlusSpacingBetween) {
    struct Case {
        int rows;
        double cell, spacing, height;
    };
    // The fractions are exact in binary, so plain equality holds: 2 * 50.5 + 2.25 = 103.25.
    for (const Case& c : {Case{0, 120, 10, 0}, Case{1, 120, 10, 120}, Case{3, 120, 10, 380},
                          Case{81, 100, 0, 8100}, Case{2, 50.5, 2.25, 103.25}})
        EXPECT_EQ(ContentHeight(c.rows, c.cell, c.spacing), c.height) << "rows " << c.rows;

    SceneLayout layout = Parse(kPanelLayout);
    ListGrid& grid = *layout.root->find<ListGrid>("grid");
    grid.setRows(4);
    EXPECT_EQ(grid.contentHeight(), 4 * 120 + 3 * 10);
}

// Dark text on the light answer boxes; every other label keeps the shell's own colour.
TEST(Widgets, ALabelTakesAColourOnlyWhenTheLayoutGivesOne) {
    SceneLayout layout = Parse(R"({"widgets": [
        {"type": "label", "name": "on", "place": [0, 0, 10, 10], "text": "A", "color": [0.1, 0.2, 0.3, 1]},
        {"type": "label", "name": "off", "place": [0, 0, 10, 10], "text": "B"}]})");
    const Label* on = layout.root->find<Label>("on");
    const Label* off = layout.root->find<Label>("off");
    ASSERT_TRUE(on && off);
    EXPECT_EQ(on->color, (std::array<double, 4>{0.1, 0.2, 0.3, 1}));
    EXPECT_FALSE(off->color.has_value());
    // A colour needs four components; two are refused, not padded.
    EXPECT_THROW(Parse(R"({"widgets": [{"type": "label", "name": "x", "color": [1, 2]}]})"), LayoutError);
}

TEST(Widgets, MalformedLayoutsNameTheirProblem) {
    // Each text is valid JSON with one defect: an unknown type, a missing name, a place of two
    // numbers, a text that is not a string.
    for (const char* text : {
             R"({"widgets": [{"type": "gizmo", "name": "x"}]})",
             R"({"widgets": [{"type": "label"}]})",
             R"({"widgets": [{"type": "label", "name": "x", "place": [1, 2]}]})",
             R"({"widgets": [{"type": "label", "name": "x", "text": 5}]})",
         }) {
        EXPECT_THROW(Parse(text), LayoutError) << text;
    }
    // A file that cannot be opened raises the same type as bad content, so a caller needs one
    // handler.
    EXPECT_THROW(LoadLayout("/nonexistent/layout.json"), LayoutError);
}

TEST(Widgets, ListWithoutTemplateCannotMakeRows) {
    // Built directly and not from a layout, this grid never received a template. The expected
    // error is logic_error, since the misuse lies in the calling code and not in a layout.
    ListGrid grid("grid");
    EXPECT_THROW(grid.setRows(2), std::logic_error);
}

}  // namespace
}  // namespace zenvor
