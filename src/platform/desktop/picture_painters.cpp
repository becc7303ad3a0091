// Named pictures, computed pictures and the camera preview.
#include <algorithm>

#include "platform/desktop/kind_painters.h"
#include "platform/desktop/mat_image.h"

namespace zenvor::desktop {

QRectF FittedRect(const QSizeF& size, const QRectF& rect) {
    if (size.isEmpty() || rect.isEmpty()) return {};
    // The smaller ratio makes both sides fit: a 400 x 200 picture in a 100 x 100 rectangle gets k
    // = 0.25 and lands as 100 x 50.
    const double k = std::min(rect.width() / size.width(), rect.height() / size.height());
    QRectF fitted(QPointF(0, 0), size * k);
    fitted.moveCenter(rect.center());
    return fitted;
}

QRectF CoverRect(const QSizeF& size, const QRectF& rect) {
    if (size.isEmpty() || rect.isEmpty()) return {};
    // The larger ratio leaves no gap: 400 x 200 over 100 x 100 gets k = 0.5 and becomes 200 x 100,
    // so 50 hang over at each side. Clipping them is the caller's part.
    const double k = std::max(rect.width() / size.width(), rect.height() / size.height());
    QRectF covering(QPointF(0, 0), size * k);
    covering.moveCenter(rect.center());
    return covering;
}

QRectF PreviewRect(const QSizeF& size, double halfHeight, const QRectF& rect) {
    if (size.isEmpty() || rect.isEmpty() || halfHeight <= 0) return {};
    // With halfHeight 240 and a rectangle 960 high, k is 2 and a 640 x 480 picture becomes 1280 x
    // 960. The result may be wider or higher than the rectangle.
    const double k = rect.height() / (2 * halfHeight);
    QRectF shown(QPointF(0, 0), size * k);
    shown.moveCenter(rect.center());
    return shown;
}

void PaintFitted(QPainter& p, const QImage& image, const QRectF& rect) {
    if (image.isNull()) return;
    p.drawImage(FittedRect(image.size(), rect), image);
}

void PaintRawPicture(QPainter& p, const RawPicture& picture, const QRectF& rect) {
    const QImage image = ImageOver(picture.picture);
    if (image.isNull()) return;
    if (!picture.viewHalfHeight) {
        p.drawImage(FittedRect(image.size(), rect), image);
        return;
    }
    p.save();
    // Both drawings below can reach past the rectangle; intersecting keeps any clip the caller has
    // already set.
    p.setClipRect(rect, Qt::IntersectClip);
    // The frame dimmed and enlarged to cover the whole view, under the frame itself:
    // the preview fills the screen and still shows everything the camera sees.
    p.save();
    // Multiplied, not set, so that an opacity the caller chose still counts. The inner restore
    // brings it back before the frame itself is drawn.
    p.setOpacity(p.opacity() * 0.3);
    p.drawImage(CoverRect(image.size(), rect), image);
    p.restore();
    p.drawImage(PreviewRect(image.size(), *picture.viewHalfHeight, rect), image);
    p.restore();
}

}  // namespace zenvor::desktop
