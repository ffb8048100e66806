#pragma once

#include <QAbstractButton>
#include <QIcon>

namespace tessera {

// One entry of the navigation panel: an icon and a text, with an accent bar
// when its page is shown.
class NavigationItem : public QAbstractButton {
    Q_OBJECT
  public:
    NavigationItem(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessera
