#pragma once

#include <QLineEdit>

namespace tessera {

class LineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit LineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {
        setObjectName("LineEdit");
        setClearButtonEnabled(false);
    }
};

}  // namespace tessera
