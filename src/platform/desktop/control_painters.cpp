// Labels and the controls a finger uses.
#include <algorithm>

#include <QFontMetricsF>

#include "platform/desktop/kind_painters.h"
#include "platform/desktop/theme.h"

namespace zenvor::desktop {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Any other value, an empty one included, means left.
Qt::Alignment Horizontal(const std::string& align) {
    if (align == "center") return Qt::AlignHCenter;
    if (align == "right") return Qt::AlignRight;
    return Qt::AlignLeft;
}

// The largest font up to `pixelSize` that fits `text` on one line of `width`.
QFont FittingFont(const QString& text, double pixelSize, double width, bool bold) {
    QFont font = theme::Font(pixelSize, bold);
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // Text width grows roughly with the font size, so one rescale is enough: 200 pixels of text in
    // a width of 150 turn a size of 20 into 15. The second test keeps a text without width from
    // dividing by 0.
    if (natural > width && natural > 0) font = theme::Font(pixelSize * width / natural, bold);
    return font;
}

// The radius follows the height, but stops at half the width so that the corners of a narrow box
// do not overlap.
double Radius(const QRectF& rect) { return std::min(rect.height() * 0.22, rect.width() * 0.5); }

}  // namespace

// A label's text wraps, and shrinks until it fits its box, as the browser shell's does;
// never below this share of the layout's size, where it would be unreadable.
constexpr double kLeastLabelShare = 0.35;

// Wrapping makes the needed height jump as the size changes, so the size is searched for by
// halving a range instead of being computed. For a size of 40 the range is 14 to 40, and seven
// halvings bring its 26 down to about 0.2.
QFont FittingLabelFont(const QString& text, double pixelSize, const QRectF& rect, int flags) {
    const auto fits = [&](double size) {
        // Half a pixel of slack keeps rounding in the metrics from shrinking a text that really
        // fits.
        const QRectF need = QFontMetricsF(theme::Font(size)).boundingRect(rect, flags, text);
        return need.width() <= rect.width() + 0.5 && need.height() <= rect.height() + 0.5;
    };
    double low = pixelSize * kLeastLabelShare, high = pixelSize;
    if (fits(high)) return theme::Font(high);
    // A text too long even for the smallest size gets that size anyway.
    if (!fits(low)) return theme::Font(low);
    // From here on low fits and high does not, which is why low is the result.
    while (high - low > 0.25) {
        const double mid = (low + high) / 2;
        (fits(mid) ? low : high) = mid;
    }
    return theme::Font(low);
}

void PaintLabel(QPainter& p, const Label& label, const QRectF& rect, double scale) {
    if (label.text.empty()) return;
    const int flags = static_cast<int>(Horizontal(label.align) | Qt::AlignVCenter) | Qt::TextWordWrap;
    p.setFont(FittingLabelFont(Text(label.text), label.fontSize * scale, rect, flags));
    // A label with a colour of its own is drawn flat, without the shadow. Its components run from
    // 0 to 1, alpha last.
    if (label.color) {
        const auto& c = *label.color;
        p.setPen(QColor::fromRgbF(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                                  static_cast<float>(c[3])));
        p.drawText(rect, flags, Text(label.text));
        return;
    }
    // A soft shadow keeps the text readable over a camera picture.
    const double lift = std::max(1.0, label.fontSize * scale / 18);
    // Drawn first so that the text covers it. A drawn size of 36 gives a lift of 2: the shadow
    // falls 1.2 to the right and 2 down.
    p.setPen(theme::kTextShadow);
    p.drawText(rect.translated(lift * 0.6, lift), flags, Text(label.text));
    p.setPen(theme::kText);
    p.drawText(rect, flags, Text(label.text));
}

void PaintButton(QPainter& p, const Button& button, const QRectF& rect, bool pressed) {
    // Disabled wins over pressed, so a button switched off under the finger loses its pressed look
    // at once.
    const QColor fill = !button.interactable ? theme::kDisabled
                        : pressed            ? theme::kAccentPressed
                                             : theme::kAccent;
    const double r = Radius(rect);
    p.setPen(Qt::NoPen);
    // The shadow is the same shape 4% of the height lower; the button painted over it leaves only
    // the lower edge showing.
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(rect.translated(0, rect.height() * 0.04), r, r);
    p.setBrush(fill);
    p.drawRoundedRect(rect, r, r);
    if (button.text.empty()) return;
    const QString text = Text(button.text);
    // The text may take 86% of the width, which leaves 7% free on each side when it is centred.
    p.setFont(FittingFont(text, rect.height() * 0.34, rect.width() * 0.86, true));
    p.setPen(button.interactable ? theme::kText : theme::kText.darker(130));
    p.drawText(rect, Qt::AlignCenter, text);
}

void PaintTextInput(QPainter& p, const TextInput& input, const QRectF& rect, bool editing) {
    const double r = Radius(rect) * 0.6;
    p.setPen(QPen(editing ? theme::kAccent : theme::kFieldBorder, std::max(1.0, rect.height() * 0.03)));
    p.setBrush(theme::kFieldBackground);
    p.drawRoundedRect(rect, r, r);
    if (editing) return;  // the line editor shows the text and the cursor
    const bool empty = input.text.empty();
    QString text = empty ? Text(input.placeholder) : Text(input.text);
    // One mark for each UTF-16 unit. The placeholder is not a secret and stays readable.
    if (input.password && !empty) text = QString(text.size(), QChar(0x2022));
    p.setFont(theme::Font(rect.height() * 0.4));
    p.setPen(empty ? theme::kPlaceholder : theme::kFieldText);
    const QRectF inner = rect.adjusted(rect.height() * 0.3, 0, -rect.height() * 0.3, 0);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void PaintSlider(QPainter& p, const Slider& slider, const QRectF& rect) {
    const double span = slider.max - slider.min;
    // A value of 15 between 10 and 30 gives 0.25. Values outside the range stop at the ends, and
    // an empty or reversed range puts the knob at the left instead of dividing by 0.
    const double share = span > 0 ? std::clamp((slider.value - slider.min) / span, 0.0, 1.0) : 0;
    const double knob = rect.height() * 0.32;
    // The travel is shortened by the knob's radius at both ends, so the knob stays inside the
    // rectangle.
    const double left = rect.left() + knob, right = rect.right() - knob;
    const double x = left + share * (right - left), y = rect.center().y();
    const double track = std::max(2.0, rect.height() * 0.12);
    p.setPen(QPen(theme::kTrack, track, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(left, y), QPointF(right, y));
    p.setPen(QPen(theme::kAccent, track, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(left, y), QPointF(x, y));
    p.setPen(Qt::NoPen);
    p.setBrush(theme::kText);
    p.drawEllipse(QPointF(x, y), knob, knob);
}

void PaintToggle(QPainter& p, const Toggle& toggle, const QRectF& rect) {
    // The pill is 1.8 times as wide as high, so the limit of width / 2.5 keeps it within 72% of
    // the width and leaves room for the text.
    const double h = std::min(rect.height() * 0.6, rect.width() / 2.5);
    const QRectF pill(rect.left(), rect.center().y() - h / 2, h * 1.8, h);
    p.setPen(Qt::NoPen);
    p.setBrush(toggle.isOn ? theme::kAccent : theme::kTrack);
    p.drawRoundedRect(pill, h / 2, h / 2);
    const double knob = h * 0.4;
    // The knob is centred in the pill's round end; its radius of 0.4 h leaves a rim of 0.1 h.
    const double x = toggle.isOn ? pill.right() - h / 2 : pill.left() + h / 2;
    p.setBrush(theme::kText);
    p.drawEllipse(QPointF(x, pill.center().y()), knob, knob);
    if (toggle.text.empty()) return;
    p.setFont(theme::Font(rect.height() * 0.4));
    p.setPen(theme::kText);
    p.drawText(rect.adjusted(pill.width() + h * 0.5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               Text(toggle.text));
}

}  // namespace zenvor::desktop
