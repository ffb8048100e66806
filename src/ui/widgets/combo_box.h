#pragma once

#include <QComboBox>

namespace tessera {

// The layer's combo box; it draws its own down arrow, which the style sheet's
// plain drop-down area would otherwise leave out.
class ComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ComboBox(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessera
