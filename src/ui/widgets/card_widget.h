#pragma once

#include <QFrame>

namespace tessera {

// A white, rounded container that groups the controls of one topic.
class CardWidget : public QFrame {
    Q_OBJECT
  public:
    explicit CardWidget(QWidget* parent = nullptr) : QFrame(parent) {
        setObjectName("CardWidget");
        setAttribute(Qt::WA_StyledBackground);
    }
};

}  // namespace tessera
