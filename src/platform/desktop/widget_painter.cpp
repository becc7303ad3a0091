/*
 * Paints a widget tree depth first: a widget is drawn, then its children over it. PaintWidgets
 * bundles the painter, placement, images and state, PaintTree carries the bundle down the tree
 * while turning each widget's place into canvas and then view coordinates, and PaintOne picks the
 * drawing by the widget's dynamic type. Opacity and clipping live in the QPainter itself, so each
 * level saves that state before changing it and restores it on the way out.
 */
#include "platform/desktop/widget_painter.h"

#include <algorithm>

#include "platform/desktop/kind_painters.h"

namespace zenvor::desktop {
namespace {

struct Painting {
    QPainter& painter;
    const CanvasPlacement& placement;
    ImageCache& images;
    const PaintState& state;
};

void PaintOne(Painting& c, const Widget& w, const QRectF& rect) {
    QPainter& p = c.painter;
    if (const auto* label = dynamic_cast<const Label*>(&w)) {
        PaintLabel(p, *label, rect, c.placement.scale);
    } else if (const auto* button = dynamic_cast<const Button*>(&w)) {
        PaintButton(p, *button, rect, c.state.pressed == &w);
    } else if (const auto* raw = dynamic_cast<const RawPicture*>(&w)) {
        PaintRawPicture(p, *raw, rect);
    } else if (const auto* picture = dynamic_cast<const Picture*>(&w)) {
        if (!picture->image.empty()) {
            PaintFitted(p, c.images.image(picture->image), rect);
        } else {
            // A picture without an image is a plain patch of its colour (an answer mark, a bar).
            const auto& k = picture->color;
            p.fillRect(rect, QColor::fromRgbF(k[0], k[1], k[2], k[3]));
        }
    } else if (const auto* input = dynamic_cast<const TextInput*>(&w)) {
        PaintTextInput(p, *input, rect, c.state.editing == &w);
    } else if (const auto* slider = dynamic_cast<const Slider*>(&w)) {
        PaintSlider(p, *slider, rect);
    } else if (const auto* toggle = dynamic_cast<const Toggle*>(&w)) {
        PaintToggle(p, *toggle, rect);
    }
}

void PaintTree(Painting& c, const Widget& w, QPointF parentOrigin) {
    if (!w.active) return;
    QPainter& p = c.painter;
    p.save();
    if (const auto* g = dynamic_cast<const Group*>(&w)) {
        if (g->opacity <= 0) {
            // The state is already saved by now, so this early way out has to restore it too.
            p.restore();
            return;
        }
        // Nested groups multiply: 0.5 inside 0.5 paints at 0.25. The cap at 1.0 keeps a group from
        // showing stronger than its parent.
        p.setOpacity(p.opacity() * std::min(g->opacity, 1.0));
    }
    const QRectF onCanvas = LocalRect(w).translated(parentOrigin);
    const QRectF rect = c.placement.toView(onCanvas);
    PaintOne(c, w, rect);
    // Set after the widget's own painting, so it bounds the children only; intersecting keeps an
    // outer scroll view's clip in force.
    if (dynamic_cast<const ScrollView*>(&w)) p.setClipRect(rect, Qt::IntersectClip);
    const QPointF origin = ChildOrigin(w, onCanvas);
    for (const auto& child : w.children()) PaintTree(c, *child, origin);
    p.restore();
}

}  // namespace

void PaintWidgets(QPainter& painter, const Widget& root, const CanvasPlacement& placement,
                  ImageCache& images, const PaintState& state) {
    Painting c{painter, placement, images, state};
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    PaintTree(c, root, QPointF(0, 0));
    painter.restore();
}

}  // namespace zenvor::desktop
