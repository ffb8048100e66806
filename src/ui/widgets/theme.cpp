#include "ui/widgets/theme.h"

namespace tessera::theme {

QString style_sheet() {
    // Object names select the widget layer's classes, so plain Qt widgets on
    // the same page keep their native look.
    return QStringLiteral(R"(
QWidget#NavigationWindowBody { background: #f3f4f6; }
QStackedWidget#NavigationStack { background: transparent; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }

QFrame#CardWidget {
    background: #ffffff;
    border: 1px solid #e5e5e5;
    border-radius: 8px;
}
QFrame#CardWidget QLabel { background: transparent; border: none; }

QLineEdit#LineEdit, QComboBox#ComboBox {
    background: #ffffff;
    border: 1px solid #d9d9d9;
    border-bottom: 1px solid #a0a0a0;
    border-radius: 5px;
    padding: 0 10px;
    min-height: 30px;
    color: #1f1f1f;
    selection-background-color: #0066cc;
}
QLineEdit#LineEdit:hover, QComboBox#ComboBox:hover { background: #fbfbfb; }
QLineEdit#LineEdit:focus { border-bottom: 2px solid #0066cc; }
QLineEdit#LineEdit:disabled, QComboBox#ComboBox:disabled { color: #a0a0a0; background: #f5f5f5; }
QComboBox#ComboBox::drop-down { border: none; width: 28px; }
QComboBox#ComboBox::down-arrow { image: none; width: 0; height: 0; }
QComboBox#ComboBox QAbstractItemView {
    background: #ffffff;
    border: 1px solid #e0e0e0;
    selection-background-color: #e8f1fb;
    selection-color: #1f1f1f;
    outline: none;
}

QPushButton#PushButton {
    background: #ffffff;
    color: #1f1f1f;
    border: 1px solid #d9d9d9;
    border-bottom: 1px solid #c2c2c2;
    border-radius: 5px;
    padding: 0 14px;
    min-height: 30px;
}
QPushButton#PushButton:hover { background: #f7f7f7; }
QPushButton#PushButton:pressed { background: #f0f0f0; color: #606060; }
QPushButton#PushButton:disabled { color: #a0a0a0; background: #f5f5f5; }

QPushButton#PrimaryPushButton {
    background: #0066cc;
    color: #ffffff;
    border: 1px solid #005bb8;
    border-radius: 5px;
    padding: 0 14px;
    min-height: 30px;
}
QPushButton#PrimaryPushButton:hover { background: #1a7adb; }
QPushButton#PrimaryPushButton:pressed { background: #0055aa; }
QPushButton#PrimaryPushButton:disabled { background: #c5d6e8; border-color: #c5d6e8; color: #f5f5f5; }

QCheckBox { spacing: 8px; }
QCheckBox::indicator {
    width: 16px;
    height: 16px;
    border: 1px solid #8a8a8a;
    border-radius: 4px;
    background: #ffffff;
}
QCheckBox::indicator:hover { border-color: #0066cc; background: #f0f6fc; }
QCheckBox::indicator:checked {
    border-color: #0066cc;
    background: #0066cc;
    image: url(:/tessera/check_white.png);
}
QCheckBox::indicator:checked:hover { border-color: #1a7adb; background: #1a7adb; }
QCheckBox::indicator:disabled { border-color: #c8c8c8; background: #f5f5f5; }
QCheckBox::indicator:checked:disabled { border-color: #c5d6e8; background: #c5d6e8; }

QGroupBox {
    background: transparent;
    border: 1px solid #e0e0e0;
    border-radius: 8px;
    margin-top: 22px;
    color: #1f1f1f;
    font-weight: bold;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0 4px;
    top: 2px;
}

QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px 4px 0; }
QScrollBar::handle:vertical { background: rgba(0, 0, 0, 0.28); border-radius: 3px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: rgba(0, 0, 0, 0.45); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)");
}

}  // namespace tessera::theme
