#pragma once
// The widget kinds a layout can hold.
#include <array>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "platform/engine/widget.h"

namespace zenvor {

// A group of widgets shown and hidden together.
class Group : public WidgetKind<Group> {
public:
    using WidgetKind::WidgetKind;
    std::string_view kind() const override { return "group"; }

    double opacity = 1;       // 0 transparent .. 1 opaque, applied to every child
    bool blocksInput = true;  // false: touches pass through the group and its children

    // A panel is shown by making it fully opaque and letting it take touches.
    void show() {
        opacity = 1;
        blocksInput = true;
    }
    void hide() {
        opacity = 0;
        blocksInput = false;
    }
    bool shown() const { return opacity > 0 && blocksInput; }
};

class Label : public WidgetKind<Label> {
public:
    using WidgetKind::WidgetKind;
    std::string_view kind() const override { return "label"; }
    std::string text;
    double fontSize = 40;   // layout units
    std::string align = "left";  // "left", "center" or "right"
    // (R, G, B, A), 0..1; none: the shell's light text with a shadow (for dark
    // backdrops and camera pictures). Dark text on light answer boxes sets one.
    std::optional<std::array<double, 4>> color;
};

// A picture from the application's images, by name ("UI/dogru").
class Picture : public WidgetKind<Picture> {
public:
    using WidgetKind::WidgetKind;
    std::string_view kind() const override { return "picture"; }
    std::string image;
    std::array<double, 4> color{1, 1, 1, 1};  // tint (R, G, B, A), 0..1, applied to the image
};

// A picture the scene computes: an 8-bit RGB or RGBA matrix, row 0 at the top.
class RawPicture : public WidgetKind<RawPicture> {
public:
    using WidgetKind::WidgetKind;
    std::string_view kind() const override { return "rawPicture"; }
    cv::Mat picture;
    // When set, the view shows 2 x viewHalfHeight picture rows over its height,
    // centred, and scales the width alike (a camera preview fitted to the screen).
    std::optional<double> viewHalfHeight;
};

class Button : public WidgetKind<Button> {
public:
    using WidgetKind::WidgetKind;
    std::string_view kind() const override { return "button"; }
    std::string text;
    std::string onPress;       // the scene handler a tap calls
    bool interactable = true;
};

class TextInput : public WidgetKind<TextInput> {
public:
    using WidgetKind::WidgetKind;
    std::string_view kind() const override { return "textInput"; }
    std::string text;
    std::string placeholder;
    bool password = false;    // drawn as dots
    std::string onChange;     // handler called after the user changed the text
};

class Slider : public WidgetKind<Slider> {
public:
    using WidgetKind::WidgetKind;
    std::string_view kind() const override { return "slider"; }
    double value = 0;
    double min = 0;
    double max = 1;
    std::string onChange;
};

class Toggle : public WidgetKind<Toggle> {
public:
    using WidgetKind::WidgetKind;
    std::string_view kind() const override { return "toggle"; }
    bool isOn = false;
    std::string text;
    std::string onChange;
};

// Content height of a list of `rows` cells: rows x cell + (rows - 1) x spacing,
// and 0 for an empty list.
double ContentHeight(int rows, double cellHeight, double spacing);

// A vertical scroll area; its content is its children.
class ScrollView : public WidgetKind<ScrollView> {
public:
    using WidgetKind::WidgetKind;
    std::string_view kind() const override { return "scrollView"; }
    double contentHeight = 0;
    double position = 0;  // layout units scrolled down from the top
};

// Rows copied from a template child named "Item" (kept inactive), named by their
// index "0", "1", ... and stacked downwards, `columns` to a line.
class ListGrid : public WidgetKind<ListGrid> {
public:
    using WidgetKind::WidgetKind;
    std::string_view kind() const override { return "listGrid"; }
    static constexpr std::string_view kTemplateName = "Item";

    double cellWidth = 0;
    double cellHeight = 100;
    double spacing = 0;
    int columns = 1;

    // Replaces the rows by `count` fresh copies of the template; throws when
    // there is no template.
    void setRows(int count);
    int rowCount() const;
    // Row `index`, or nullptr.
    Widget* row(int index) const;
    Widget* templateRow() const { return child(kTemplateName); }
    // Height the rows take: lines x cellHeight + (lines - 1) x spacing.
    double contentHeight() const;
};

// The index a list row carries in its name; nullopt for the template or any other name.
std::optional<int> RowIndex(const Widget& row);

}  // namespace zenvor
