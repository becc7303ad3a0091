/*
 * Turns a layout's JSON into a widget tree. LoadLayout parses the file, and ParseLayout makes a
 * root group the size of the canvas and hands each entry of "widgets" to MakeWidget. That looks up
 * the type's maker in a table, fills the type's own fields, then the common ones, and calls itself
 * for the children. JSON errors come out as LayoutError with the file's name in front.
 */
#include "platform/engine/layout.h"

#include <fstream>
#include <functional>
#include <map>

namespace zenvor {
namespace {

using json = nlohmann::json;

// An absent key leaves the field at the widget's default; a present one of the wrong type, null
// included, makes get throw, which fails the whole layout.
template <class T>
void Read(const json& w, const char* key, T& field) {
    if (auto it = w.find(key); it != w.end()) field = it->get<T>();
}

void ReadCommon(const json& w, Widget& widget) {
    if (auto it = w.find("place"); it != w.end()) {
        const auto v = it->get<std::vector<double>>();
        if (v.size() != 4) throw LayoutError("\"place\" needs [x, y, w, h]");
        widget.place = {v[0], v[1], v[2], v[3]};
    }
    if (auto it = w.find("pivot"); it != w.end()) {
        const auto v = it->get<std::vector<double>>();
        if (v.size() != 2) throw LayoutError("\"pivot\" needs [x, y]");
        widget.pivot = {v[0], v[1]};
    }
    Read(w, "active", widget.active);
}

using Maker = std::function<std::unique_ptr<Widget>(const json&, std::string)>;

// Wraps a typed fill function in the one signature the table holds: the result makes a T with the
// given name, fills it and returns it as a Widget. A new widget type needs one table entry in
// Makers.
template <class T, class Fill>
Maker Make(Fill fill) {
    return [fill](const json& w, std::string name) -> std::unique_ptr<Widget> {
        auto widget = std::make_unique<T>(std::move(name));
        fill(w, *widget);
        return widget;
    };
}

// Built once, on the first call, and shared by later ones. The key is the layout's "type" text,
// matched exactly.
const std::map<std::string, Maker, std::less<>>& Makers() {
    static const std::map<std::string, Maker, std::less<>> makers{
        {"group", Make<Group>([](const json& w, Group& g) {
             Read(w, "opacity", g.opacity);
             Read(w, "blocksInput", g.blocksInput);
         })},
        {"label", Make<Label>([](const json& w, Label& l) {
             Read(w, "text", l.text);
             Read(w, "fontSize", l.fontSize);
             Read(w, "align", l.align);
             if (auto it = w.find("color"); it != w.end()) l.color = it->get<std::array<double, 4>>();
         })},
        {"picture", Make<Picture>([](const json& w, Picture& p) {
             Read(w, "image", p.image);
             Read(w, "color", p.color);
         })},
        {"rawPicture", Make<RawPicture>([](const json&, RawPicture&) {})},
        {"button", Make<Button>([](const json& w, Button& b) {
             Read(w, "text", b.text);
             Read(w, "onPress", b.onPress);
             Read(w, "interactable", b.interactable);
         })},
        {"textInput", Make<TextInput>([](const json& w, TextInput& t) {
             Read(w, "text", t.text);
             Read(w, "placeholder", t.placeholder);
             Read(w, "password", t.password);
             Read(w, "onChange", t.onChange);
         })},
        {"slider", Make<Slider>([](const json& w, Slider& s) {
             Read(w, "value", s.value);
             Read(w, "min", s.min);
             Read(w, "max", s.max);
             Read(w, "onChange", s.onChange);
         })},
        {"toggle", Make<Toggle>([](const json& w, Toggle& t) {
             Read(w, "isOn", t.isOn);
             Read(w, "text", t.text);
             Read(w, "onChange", t.onChange);
         })},
        {"scrollView", Make<ScrollView>([](const json& w, ScrollView& s) {
             Read(w, "contentHeight", s.contentHeight);
         })},
        {"listGrid", Make<ListGrid>([](const json& w, ListGrid& g) {
             Read(w, "cellWidth", g.cellWidth);
             Read(w, "cellHeight", g.cellHeight);
             Read(w, "spacing", g.spacing);
             Read(w, "columns", g.columns);
         })},
    };
    return makers;
}

std::unique_ptr<Widget> MakeWidget(const json& w) {
    if (!w.is_object()) throw LayoutError("a widget must be an object");
    // at throws when the key is absent. This lies outside the try below, so a child without a
    // "type" is reported under its parent's name, and a top-level widget under the file's alone.
    const std::string name = w.at("name").get<std::string>();
    const std::string type = w.at("type").get<std::string>();
    auto maker = Makers().find(type);
    if (maker == Makers().end()) throw LayoutError("widget '" + name + "': unknown type \"" + type + "\"");
    try {
        std::unique_ptr<Widget> widget = maker->second(w, name);
        // Runs for every type after its own fields, so makers need not read "place", "pivot" or
        // "active".
        ReadCommon(w, *widget);
        if (auto it = w.find("children"); it != w.end())
            for (const json& c : *it) widget->add(MakeWidget(c));
        // The template row is copied, never shown itself.
        if (auto* grid = dynamic_cast<ListGrid*>(widget.get()); grid && grid->templateRow())
            grid->templateRow()->active = false;
        return widget;
    } catch (const json::exception& e) {
        // Only JSON errors gain a name here. A child's error is already a LayoutError and passes
        // through its ancestors unchanged, so the message names one widget, not the path down to
        // it.
        throw LayoutError("widget '" + name + "': " + e.what());
    }
}

}  // namespace

SceneLayout ParseLayout(const json& document, const std::string& origin) {
    try {
        SceneLayout layout;
        // value works on objects only, so a document that is an array or a plain number fails
        // here.
        layout.scene = document.value("scene", std::string());
        if (auto it = document.find("canvas"); it != document.end()) {
            const auto v = it->get<std::vector<double>>();
            if (v.size() != 2) throw LayoutError("\"canvas\" needs [width, height]");
            layout.canvasWidth = v[0];
            layout.canvasHeight = v[1];
        }
        layout.root = std::make_unique<Group>("");
        // The canvas has to be read before this, as the root takes its size from it; without a
        // "canvas" both keep the layout's default size.
        layout.root->place = {0, 0, layout.canvasWidth, layout.canvasHeight};
        if (auto it = document.find("widgets"); it != document.end())
            for (const json& w : *it) layout.root->add(MakeWidget(w));
        // Without "values" the layout gets an empty object rather than null, so lookups by key
        // still work on it.
        layout.values = document.value("values", json::object());
        return layout;
    } catch (const LayoutError& e) {
        // The origin is added in this one place for errors from any depth, giving for example:
        // main.json: widget 'ok': unknown type "buton".
        throw LayoutError(origin + ": " + e.what());
    } catch (const json::exception& e) {
        throw LayoutError(origin + ": " + e.what());
    }
}

SceneLayout LoadLayout(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw LayoutError(file.string() + ": cannot open the layout");
    json document;
    try {
        document = json::parse(in);
    } catch (const json::exception& e) {
        // Malformed JSON is caught here because ParseLayout, which names the file in its own
        // errors, has not been reached yet.
        throw LayoutError(file.string() + ": " + e.what());
    }
    return ParseLayout(document, file.string());
}

}  // namespace zenvor
