/*
 * Parents own their children through unique_ptr, and each child holds a raw pointer back up.
 * Adding and removing update both sides together, because name lookup walks down the child lists
 * while the shown and touchable checks climb the parent pointers.
 */
#include "platform/engine/widget.h"

#include <algorithm>

#include "platform/engine/widgets.h"

namespace zenvor {

std::unique_ptr<Widget> Widget::clone() const {
    std::unique_ptr<Widget> copy = copySelf();
    for (const auto& c : children_) copy->add(c->clone());
    return copy;
}

Widget& Widget::add(std::unique_ptr<Widget> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    return *children_.back();
}

std::unique_ptr<Widget> Widget::remove(const Widget& child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return nullptr;
    // The pointer is moved out first, since erasing the slot would otherwise destroy the widget.
    std::unique_ptr<Widget> removed = std::move(*it);
    children_.erase(it);
    removed->parent_ = nullptr;
    return removed;
}

Widget* Widget::child(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name() == name) return c.get();
    return nullptr;
}

namespace {
Widget* FindByName(Widget& w, std::string_view name) {
    if (w.name() == name) return &w;
    for (const auto& c : w.children())
        if (Widget* found = FindByName(*c, name)) return found;
    return nullptr;
}
}  // namespace

Widget* Widget::find(std::string_view nameOrPath) {
    size_t slash = nameOrPath.find('/');
    // For "grid/3/title" the whole subtree is searched for "grid", then "3" and "title" are taken
    // as direct children. Without a slash, substr takes the whole name and the loop is skipped.
    Widget* w = FindByName(*this, nameOrPath.substr(0, slash));
    while (w != nullptr && slash != std::string_view::npos) {
        nameOrPath.remove_prefix(slash + 1);
        slash = nameOrPath.find('/');
        w = w->child(nameOrPath.substr(0, slash));
    }
    return w;
}

bool IsShown(const Widget& widget) {
    for (const Widget* w = &widget; w != nullptr; w = w->parent()) {
        if (!w->active) return false;
        // The climb starts at the widget itself, so a group's own opacity counts too.
        if (const auto* g = dynamic_cast<const Group*>(w); g != nullptr && g->opacity <= 0)
            return false;
    }
    return true;
}

bool TakesInput(const Widget& widget) {
    for (const Widget* w = &widget; w != nullptr; w = w->parent()) {
        if (!w->active) return false;
        if (const auto* g = dynamic_cast<const Group*>(w); g != nullptr && !g->blocksInput)
            return false;
    }
    return true;
}

}  // namespace zenvor
