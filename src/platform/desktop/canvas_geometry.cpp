/*
 * Works out where widgets lie and which of them a touch reaches. Rectangles are chained from
 * parent to child: the pivot is taken off, then the parent's origin, with its scrolling, is added.
 * Hit tests walk the tree downwards in drawing order, narrowing the clip on the way, and keep the
 * last match because it lies on top. No result is stored, so a query sees the layout as it is now.
 */
#include "platform/desktop/canvas_geometry.h"

#include <algorithm>
#include <functional>

namespace zenvor::desktop {
namespace {

// Calls `visit` for every widget that takes input, in drawing order (later ones lie
// on top), with its canvas rectangle and the clip of the scroll views around it.
using InputVisitor = std::function<void(Widget&, const QRectF& rect, const QRectF& clip)>;

void VisitTouchable(Widget& widget, QPointF parentOrigin, const QRectF& clip,
                    const InputVisitor& visit) {
    if (!widget.active) return;
    // Such a group takes its whole subtree out of the walk, not just itself.
    if (const auto* g = dynamic_cast<const Group*>(&widget); g != nullptr && !g->blocksInput)
        return;
    const QRectF rect = LocalRect(widget).translated(parentOrigin);
    visit(widget, rect, clip);
    // The scroll view itself is tested against the outer clip; only its children are also cut to
    // its rectangle.
    const QRectF inner = dynamic_cast<const ScrollView*>(&widget) ? clip.intersected(rect) : clip;
    const QPointF origin = ChildOrigin(widget, rect);
    for (const auto& c : widget.children()) VisitTouchable(*c, origin, inner, visit);
}

void VisitTouchable(Widget& root, const InputVisitor& visit) {
    const QRectF everywhere(-1e9, -1e9, 2e9, 2e9);
    VisitTouchable(root, QPointF(0, 0), everywhere, visit);
}

bool Hit(const QRectF& rect, const QRectF& clip, QPointF p) {
    return rect.contains(p) && clip.contains(p);
}

}  // namespace

CanvasPlacement PlaceCanvas(QSizeF canvas, QSizeF view) {
    CanvasPlacement p;
    // Without an area there is no ratio to take. The default scale of 1 also keeps toCanvas() from
    // dividing by 0.
    if (canvas.isEmpty() || view.isEmpty()) return p;
    // The smaller ratio fits both sides: a 1080 x 1920 canvas in a 450 x 900 view gets 450 / 1080,
    // is 800 high and leaves 50 above and below.
    p.scale = std::min(view.width() / canvas.width(), view.height() / canvas.height());
    p.origin = QPointF((view.width() - canvas.width() * p.scale) / 2,
                       (view.height() - canvas.height() * p.scale) / 2);
    return p;
}

QRectF LocalRect(const Widget& widget) {
    const Rect& r = widget.place;
    return {r.x - widget.pivot.x * r.w, r.y - widget.pivot.y * r.h, r.w, r.h};
}

QPointF ChildOrigin(const Widget& widget, const QRectF& rectOnCanvas) {
    QPointF origin = rectOnCanvas.topLeft();
    // The stored position may lie past the end, for instance after rows were removed, so it is
    // limited here on each use.
    if (const auto* scroll = dynamic_cast<const ScrollView*>(&widget))
        origin.ry() -= std::clamp(scroll->position, 0.0, MaxScroll(*scroll));
    return origin;
}

QRectF CanvasRect(const Widget& widget) {
    if (widget.parent() == nullptr) return LocalRect(widget);
    const Widget& parent = *widget.parent();
    return LocalRect(widget).translated(ChildOrigin(parent, CanvasRect(parent)));
}

double MaxScroll(const ScrollView& view) {
    double content = view.contentHeight;
    if (content <= 0) {
        for (const auto& c : view.children()) {
            if (!c->active) continue;
            double bottom = LocalRect(*c).bottom();
            // A grid's rows can reach below its own rectangle, so the lower of the two bottoms
            // counts.
            if (const auto* grid = dynamic_cast<const ListGrid*>(c.get()))
                bottom = std::max(bottom, LocalRect(*c).top() + grid->contentHeight());
            content = std::max(content, bottom);
        }
    }
    return std::max(0.0, content - view.place.h);
}

bool IsControl(const Widget& widget) {
    return dynamic_cast<const Button*>(&widget) || dynamic_cast<const TextInput*>(&widget) ||
           dynamic_cast<const Slider*>(&widget) || dynamic_cast<const Toggle*>(&widget);
}

Widget* ControlAt(Widget& root, QPointF p) {
    Widget* top = nullptr;
    VisitTouchable(root, [&](Widget& w, const QRectF& rect, const QRectF& clip) {
        // Other kinds of widget are passed over, so a picture drawn over a button does not take
        // the touch from it.
        if (IsControl(w) && Hit(rect, clip, p)) top = &w;
    });
    return top;
}

ScrollView* ScrollViewAt(Widget& root, QPointF p) {
    ScrollView* inner = nullptr;
    VisitTouchable(root, [&](Widget& w, const QRectF& rect, const QRectF& clip) {
        if (auto* s = dynamic_cast<ScrollView*>(&w); s != nullptr && Hit(rect, clip, p)) inner = s;
    });
    return inner;
}

// Searched from the root down: a widget that left the tree may be gone, so its own
// parent pointer is never followed.
bool InTree(const Widget& root, const Widget* widget) {
    // Only addresses are compared; null matches nothing.
    if (&root == widget) return true;
    return std::any_of(root.children().begin(), root.children().end(),
                       [&](const auto& c) { return InTree(*c, widget); });
}

}  // namespace zenvor::desktop
