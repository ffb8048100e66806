#pragma once

#include <QAbstractButton>

namespace tessera {

// An on/off toggle with its state written beside it ("开" / "关").
// Toggling emits the button's own toggled(bool) signal.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit SwitchButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace tessera
