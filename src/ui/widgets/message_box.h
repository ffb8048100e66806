#pragma once

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace tessera {

class PrimaryPushButton;
class PushButton;

// A modal question with a title, a text, a confirming and a cancelling button.
// exec() returns QDialog::Accepted when the user confirms.
class MessageBox : public QDialog {
    Q_OBJECT
  public:
    MessageBox(const QString& title, const QString& content, QWidget* parent = nullptr);

    PrimaryPushButton* yes_button() const { return yes_button_; }
    PushButton* cancel_button() const { return cancel_button_; }
    // Enter and the first focus go to "取消": for questions whose "yes" loses
    // something.
    void make_cancel_default();
    // Puts `widget` (a field the answer needs) below the text.
    void add_body_widget(QWidget* widget);

  private:
    QVBoxLayout* body_layout_;
    PrimaryPushButton* yes_button_;
    PushButton* cancel_button_;
};

// Runs a MessageBox; true when the user confirms.
bool confirm(const QString& title, const QString& content, QWidget* parent);
// The same with "取消" as the default answer.
bool confirm_risky(const QString& title, const QString& content, QWidget* parent);
// A notice in the same box, with "确定" alone: nothing to decide.
void inform(const QString& title, const QString& content, QWidget* parent);

}  // namespace tessera
