#pragma once

#include <QDialog>

class QCheckBox;

namespace tessera {

// The first-start notice: three usage notes the automation depends on, and a
// "不再提示" box that hides the notice at later starts.
class WelcomeDialog : public QDialog {
    Q_OBJECT
  public:
    explicit WelcomeDialog(QWidget* parent = nullptr);

    bool should_hide_forever() const;
    QCheckBox* hide_forever_box() const { return hide_forever_; }

  protected:
    // Centred on the main window, which at the first start may not have its
    // place yet when Qt would centre the dialog itself.
    void showEvent(QShowEvent* event) override;

  private:
    QCheckBox* hide_forever_;
};

}  // namespace tessera
