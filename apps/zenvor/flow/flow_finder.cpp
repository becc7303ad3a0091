/*
 * Searches a screen's widget tree for what a flow step names. Names and texts are found by one
 * depth-first walk that leaves out inactive and fully transparent branches; the list of shown
 * texts comes from the same walk with a test that collects and never accepts. A path goes through
 * the tree's own lookup and is then checked for being shown. Scrolling works the other way, from a
 * widget up through its parents.
 */
#include "zenvor/flow/flow_finder.h"

#include <algorithm>
#include <functional>

#include "platform/desktop/canvas_geometry.h"

namespace zenvor::flow {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A widget that is drawn and not itself a transparent group.
bool Drawn(const Widget& widget) { return IsShown(widget); }

Widget* FirstDrawn(Widget& root, const std::function<bool(const Widget&)>& wanted) {
    if (!root.active) return nullptr;
    // A group's opacity covers its children, so at 0 the whole branch is left out.
    if (const auto* g = dynamic_cast<const Group*>(&root); g != nullptr && g->opacity <= 0) return nullptr;
    if (wanted(root)) return &root;
    for (const auto& child : root.children())
        if (Widget* hit = FirstDrawn(*child, wanted)) return hit;
    return nullptr;
}

}  // namespace

std::string ShownText(const Widget& widget) {
    if (const auto* l = dynamic_cast<const Label*>(&widget)) return l->text;
    if (const auto* b = dynamic_cast<const Button*>(&widget)) return b->text;
    if (const auto* t = dynamic_cast<const Toggle*>(&widget)) return t->text;
    if (const auto* i = dynamic_cast<const TextInput*>(&widget)) return i->text.empty() ? i->placeholder : i->text;
    return {};
}

bool Names(const Widget& widget, std::string_view target) {
    if (!widget.name().empty() && widget.name() == target) return true;
    const std::string text = ShownText(widget);
    if (text.empty()) return false;
    // A lone "~" is compared as plain text, since an empty rest would be found in every text. The
    // target "~Puan" matches "Puan: 80".
    if (target.size() > 1 && target.front() == '~') return text.find(target.substr(1)) != std::string::npos;
    return Trim(text) == Trim(target);
}

Widget* FindShown(Group& root, std::string_view target) {
    if (target.find('/') != std::string_view::npos) {
        Widget* w = root.find(target);
        return w != nullptr && Drawn(*w) ? w : nullptr;
    }
    // Names are tried over the whole tree before texts, so a widget named "menu" wins over an
    // earlier label that reads "menu".
    if (Widget* named = FirstDrawn(root, [&](const Widget& w) { return w.name() == target; })) return named;
    return FirstDrawn(root, [&](const Widget& w) { return Names(w, target); });
}

std::vector<std::string> ShownTexts(Group& root) {
    std::vector<std::string> texts;
    FirstDrawn(root, [&](const Widget& w) {
        const std::string text(Trim(ShownText(w)));
        if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
        return false;  // visit everything
    });
    return texts;
}

void ScrollIntoView(Widget& widget) {
    for (Widget* w = widget.parent(); w != nullptr; w = w->parent()) {
        auto* scroll = dynamic_cast<ScrollView*>(w);
        if (scroll == nullptr) continue;
        // Measured again for each scroll view, because moving an inner one can shift the widget
        // within the outer.
        const QRectF view = desktop::CanvasRect(*scroll);
        const double centre = desktop::CanvasRect(widget).center().y();
        double position = scroll->position;
        // The extra quarter brings the centre well inside instead of onto the edge. With a view
        // from 100 to 500 and a centre at 40, the position drops by 60 + 100 = 160.
        if (centre < view.top() + 1) position -= view.top() - centre + view.height() / 4;
        if (centre > view.bottom() - 1) position += centre - view.bottom() + view.height() / 4;
        scroll->position = std::clamp(position, 0.0, desktop::MaxScroll(*scroll));
    }
}

}  // namespace zenvor::flow
