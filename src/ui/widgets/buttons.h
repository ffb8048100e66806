#pragma once

#include <QPushButton>

namespace tessera {

class PushButton : public QPushButton {
    Q_OBJECT
  public:
    explicit PushButton(const QString& text = {}, QWidget* parent = nullptr)
        : QPushButton(text, parent) {
        setObjectName("PushButton");
        setCursor(Qt::PointingHandCursor);
    }
};

// The accent-coloured button for the main action of a page or dialog.
class PrimaryPushButton : public QPushButton {
    Q_OBJECT
  public:
    explicit PrimaryPushButton(const QString& text = {}, QWidget* parent = nullptr)
        : QPushButton(text, parent) {
        setObjectName("PrimaryPushButton");
        setCursor(Qt::PointingHandCursor);
    }
};

}  // namespace tessera
