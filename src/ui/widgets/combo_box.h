#pragma once

#include <QComboBox>

namespace tessera {

class ComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ComboBox(QWidget* parent = nullptr) : QComboBox(parent) {
        setObjectName("ComboBox");
        setCursor(Qt::PointingHandCursor);
    }
};

}  // namespace tessera
