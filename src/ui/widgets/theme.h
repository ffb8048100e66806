#pragma once

#include <QColor>
#include <QString>

// The look of the widget layer: one light theme, one style sheet, one spacing
// scale. Widgets take their colours from here so pages never hard-code them.
namespace tessera::theme {

inline const QColor ACCENT{0x00, 0x66, 0xcc};
inline const QColor ACCENT_HOVER{0x1a, 0x7a, 0xdb};
inline const QColor ACCENT_PRESSED{0x00, 0x55, 0xaa};
inline const QColor TEXT{0x1f, 0x1f, 0x1f};
inline const QColor TEXT_SECONDARY{0x60, 0x60, 0x60};
inline const QColor BORDER{0xe0, 0xe0, 0xe0};
inline const QColor CARD_BACKGROUND{0xff, 0xff, 0xff};
inline const QColor WINDOW_BACKGROUND{0xf3, 0xf4, 0xf6};
inline const QColor SUCCESS{0x27, 0xae, 0x60};
inline const QColor WARNING{0xf3, 0x9c, 0x12};
inline const QColor ERROR{0xe7, 0x4c, 0x3c};

// The white check mark drawn in a ticked box (1x and 2x images).
inline const QString CHECK_MARK_WHITE = QStringLiteral(":/tessera/check_white.png");

inline constexpr int RADIUS = 8;
inline constexpr int CONTROL_HEIGHT = 32;

// The application-wide style sheet for the widget layer's classes.
QString style_sheet();

}  // namespace tessera::theme
