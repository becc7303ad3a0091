#pragma once
// Where widgets are: the layout canvas fitted into the view, each widget's
// rectangle on the canvas, and which control a touch lands on.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "platform/engine/widgets.h"

namespace zenvor::desktop {

// The canvas scaled uniformly to fit the view and centred in it.
struct CanvasPlacement {
    double scale = 1;   // view pixels per layout unit
    QPointF origin;     // the canvas's top-left corner in the view

    QPointF toView(QPointF canvas) const { return origin + canvas * scale; }
    QRectF toView(const QRectF& canvas) const {
        return {toView(canvas.topLeft()), canvas.size() * scale};
    }
    QPointF toCanvas(QPointF view) const { return (view - origin) / scale; }
};

CanvasPlacement PlaceCanvas(QSizeF canvas, QSizeF view);

// The widget's rectangle in its parent's coordinates (the pivot taken off).
QRectF LocalRect(const Widget& widget);
// Where the widget's children are measured from: its top-left corner, moved up by
// a scroll view's position.
QPointF ChildOrigin(const Widget& widget, const QRectF& rectOnCanvas);
// The widget's rectangle on the canvas, through all its ancestors.
QRectF CanvasRect(const Widget& widget);

// How far a scroll view can scroll: its content height (from its rows when the
// layout gives none) less its own height, never below 0.
double MaxScroll(const ScrollView& view);

// Buttons, text inputs, sliders and toggles take touches.
bool IsControl(const Widget& widget);
// The topmost control that takes input under the canvas point, or nullptr. Scroll
// views clip their content for touches as they do for drawing.
Widget* ControlAt(Widget& root, QPointF canvasPoint);
// The innermost scroll view that takes input under the point, or nullptr.
ScrollView* ScrollViewAt(Widget& root, QPointF canvasPoint);

// Whether `widget` is still part of the tree under `root` (rows may be replaced
// between a press and its release).
bool InTree(const Widget& root, const Widget* widget);

}  // namespace zenvor::desktop
