#pragma once
// The shell's look: one font with every Turkish letter, a dark backdrop that camera
// pictures sit well on, and one accent colour for the controls.
#include <cmath>

#include <QColor>
#include <QFont>
#include <QString>

namespace zenvor::desktop::theme {

inline const QString kFontFamily = QStringLiteral("DejaVu Sans");

inline const QColor kBackdropTop{0x17, 0x1c, 0x26};
inline const QColor kBackdropBottom{0x22, 0x2b, 0x3a};
inline const QColor kLetterbox{0x0c, 0x0f, 0x14};
inline const QColor kText{0xf4, 0xf6, 0xfa};
inline const QColor kTextShadow{0, 0, 0, 150};
inline const QColor kAccent{0x2f, 0x80, 0xed};
inline const QColor kAccentPressed{0x1f, 0x5f, 0xbf};
inline const QColor kDisabled{0x5a, 0x63, 0x72};
inline const QColor kFieldBackground{0xfb, 0xfc, 0xfe};
inline const QColor kFieldBorder{0xb8, 0xc2, 0xd2};
inline const QColor kFieldText{0x1b, 0x22, 0x2e};
inline const QColor kPlaceholder{0x8a, 0x94, 0xa6};
inline const QColor kTrack{0x4a, 0x55, 0x68};
inline const QColor kVibration{0xff, 0xa0, 0x1c};

// The font at a pixel size (layouts give sizes in layout units, scaled to pixels).
inline QFont Font(double pixelSize, bool bold = false) {
    QFont font(kFontFamily);
    font.setPixelSize(pixelSize < 1 ? 1 : static_cast<int>(std::lround(pixelSize)));
    font.setBold(bold);
    return font;
}

}  // namespace zenvor::desktop::theme
