#pragma once
// One drawing function per widget kind; `rect` is in view pixels and `scale` turns
// layout units into view pixels.
#include <QFont>
#include <QPainter>
#include <QRectF>

#include "platform/engine/widgets.h"

namespace zenvor::desktop {

void PaintLabel(QPainter& p, const Label& label, const QRectF& rect, double scale);
// The label's font: its own size, or smaller until the wrapped text fits `rect`.
QFont FittingLabelFont(const QString& text, double pixelSize, const QRectF& rect, int flags);
void PaintButton(QPainter& p, const Button& button, const QRectF& rect, bool pressed);
void PaintTextInput(QPainter& p, const TextInput& input, const QRectF& rect, bool editing);
void PaintSlider(QPainter& p, const Slider& slider, const QRectF& rect);
void PaintToggle(QPainter& p, const Toggle& toggle, const QRectF& rect);
// A picture fitted inside the rectangle, its proportions kept, centred.
void PaintFitted(QPainter& p, const QImage& image, const QRectF& rect);
// A raw picture: fitted, or as a camera preview when it sets a view half-height.
void PaintRawPicture(QPainter& p, const RawPicture& picture, const QRectF& rect);
// Where a preview of `pictureSize` lands: 2 x halfHeight picture rows over the
// rectangle's height, the width scaled alike, centred.
QRectF PreviewRect(const QSizeF& pictureSize, double halfHeight, const QRectF& rect);
// A picture scaled to cover the whole rectangle, centred (its edges cut off).
QRectF CoverRect(const QSizeF& pictureSize, const QRectF& rect);
// Where a fitted picture lands.
QRectF FittedRect(const QSizeF& pictureSize, const QRectF& rect);

}  // namespace zenvor::desktop
