#pragma once
// The widget model: a tree of named widgets that a scene owns and changes, and
// that a shell draws and feeds with touches. Places are in layout units of the
// scene's canvas (1080 x 1920 portrait unless the layout says otherwise).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zenvor {

struct Rect {
    double x = 0;  // where the widget's pivot sits, from the parent's top-left corner
    double y = 0;
    double w = 0;
    double h = 0;
};

struct Pivot {
    double x = 0;  // 0 left edge, 0.5 centre, 1 right edge
    double y = 0;  // 0 top edge, 0.5 centre, 1 bottom edge
};

class Widget {
public:
    explicit Widget(std::string name) : name_(std::move(name)) {}
    virtual ~Widget() = default;
    Widget& operator=(const Widget&) = delete;

    // The layout's type name: "group", "label", "button", ...
    virtual std::string_view kind() const = 0;
    // A deep copy with all children, not attached to any parent.
    std::unique_ptr<Widget> clone() const;

    const std::string& name() const { return name_; }
    void rename(std::string name) { name_ = std::move(name); }
    Widget* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }

    Widget& add(std::unique_ptr<Widget> child);
    template <class T>
    T& add(std::unique_ptr<T> child) {
        T& added = *child;
        add(std::unique_ptr<Widget>(std::move(child)));
        return added;
    }
    // Removes and returns a direct child; nullptr when it is not one.
    std::unique_ptr<Widget> remove(const Widget& child);

    // A direct child by name, or nullptr.
    Widget* child(std::string_view name) const;
    // Depth-first, this widget included: the first widget with this name. A name
    // with "/" is a path of direct children below the first match of its head
    // ("grid/3/title"). nullptr when nothing matches.
    Widget* find(std::string_view nameOrPath);
    template <class T>
    T* find(std::string_view nameOrPath) {
        return dynamic_cast<T*>(find(nameOrPath));
    }

    bool active = true;  // an inactive widget is neither drawn nor touched, nor are its children
    Rect place;
    Pivot pivot;

    // Changes the size, keeping the pivot where it is.
    void setSize(double w, double h) {
        place.w = w;
        place.h = h;
    }

protected:
    // Copies the widget's own state; the copy has no parent and no children.
    Widget(const Widget& other)
        : active(other.active), place(other.place), pivot(other.pivot), name_(other.name_) {}
    virtual std::unique_ptr<Widget> copySelf() const = 0;

private:
    std::string name_;
    Widget* parent_ = nullptr;
    std::vector<std::unique_ptr<Widget>> children_;
};

// Drawn: the widget and every ancestor are active and no ancestor group is transparent.
bool IsShown(const Widget& widget);
// Touchable: the widget and every ancestor are active and every ancestor group lets
// touches in. Opacity does not matter: a transparent group may still take touches.
bool TakesInput(const Widget& widget);

// Gives a widget kind its copySelf from its own copy constructor.
template <class Derived, class Base = Widget>
class WidgetKind : public Base {
public:
    using Base::Base;

protected:
    WidgetKind(const WidgetKind&) = default;
    std::unique_ptr<Widget> copySelf() const override {
        return std::unique_ptr<Widget>(new Derived(static_cast<const Derived&>(*this)));
    }
};

}  // namespace zenvor
