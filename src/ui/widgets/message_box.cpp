#include "ui/widgets/message_box.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/widgets/buttons.h"

namespace tessera {

MessageBox::MessageBox(const QString& title, const QString& content, QWidget* parent)
    : QDialog(parent),
      yes_button_(new PrimaryPushButton(QStringLiteral("确定"), this)),
      cancel_button_(new PushButton(QStringLiteral("取消"), this)) {
    setWindowTitle(title);
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumWidth(380);

    auto* title_label = new QLabel(title, this);
    title_label->setStyleSheet("font-size: 13pt; font-weight: bold; color: #1f1f1f;");
    auto* content_label = new QLabel(content, this);
    content_label->setWordWrap(true);
    content_label->setStyleSheet("color: #333333;");

    auto* body = new QWidget(this);
    body->setObjectName("MessageBoxBody");
    body->setStyleSheet("QWidget#MessageBoxBody { background: #ffffff; }");
    body_layout_ = new QVBoxLayout(body);
    body_layout_->setContentsMargins(24, 24, 24, 24);
    body_layout_->setSpacing(12);
    body_layout_->addWidget(title_label);
    body_layout_->addWidget(content_label);

    auto* buttons = new QWidget(this);
    buttons->setObjectName("MessageBoxButtons");
    buttons->setStyleSheet(
        "QWidget#MessageBoxButtons { background: #f3f3f3;"
        " border-top: 1px solid #e5e5e5; }");
    auto* button_layout = new QHBoxLayout(buttons);
    button_layout->setContentsMargins(24, 16, 24, 16);
    button_layout->setSpacing(12);
    button_layout->addWidget(yes_button_, 1);
    button_layout->addWidget(cancel_button_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(body, 1);
    layout->addWidget(buttons);

    yes_button_->setDefault(true);
    connect(yes_button_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
}

void MessageBox::make_cancel_default() {
    yes_button_->setDefault(false);
    yes_button_->setAutoDefault(false);
    cancel_button_->setDefault(true);
    cancel_button_->setFocus();
}

void MessageBox::add_body_widget(QWidget* widget) {
    body_layout_->addWidget(widget);
    widget->setFocus();
}

bool confirm(const QString& title, const QString& content, QWidget* parent) {
    MessageBox box(title, content, parent);
    return box.exec() == QDialog::Accepted;
}

bool confirm_risky(const QString& title, const QString& content, QWidget* parent) {
    MessageBox box(title, content, parent);
    box.make_cancel_default();
    return box.exec() == QDialog::Accepted;
}

void inform(const QString& title, const QString& content, QWidget* parent) {
    MessageBox box(title, content, parent);
    box.cancel_button()->hide();
    box.exec();
}

}  // namespace tessera
