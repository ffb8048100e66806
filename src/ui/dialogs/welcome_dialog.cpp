#include "ui/dialogs/welcome_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

#include "ui/widgets/layout_helpers.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_widget.h"

namespace tessera {
namespace {

struct Note {
    const char* title;
    const char* body;
};

const Note NOTES[] = {
    {"1. 游戏亮度设置",
     "请将游戏「显示设置」中的亮度调为 6，否则仓库清理功能中遗物状态检测（亮/暗）可能会出错。"},
    {"2. 分辨率要求",
     "本程序支持多分辨率及各种显示模式（窗口化、全屏等），但分辨率过低时遗物词条的 OCR "
     "识别准确率会下降。"},
    {"3. 非 16:9 屏幕",
     "若您的显示器非 16:9 比例，请将游戏显示模式调为「窗口化」或「全屏拉伸（无黑边）」，"
     "否则坐标缩放可能不准确。"},
};

const QString FAMILY = QStringLiteral("Segoe UI");

}  // namespace

WelcomeDialog::WelcomeDialog(QWidget* parent)
    : QDialog(parent), hide_forever_(new QCheckBox(QStringLiteral("不再提示"), this)) {
    setWindowTitle(QStringLiteral("使用须知"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedWidth(520);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    QLabel* heading = make_label(QStringLiteral("使用须知"), 22, true, FAMILY);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    for (const Note& note : NOTES) {
        QVBoxLayout* card_layout = nullptr;
        CardWidget* card = make_card(card_layout, 14, 10, 4);
        card_layout->addWidget(make_label(QString::fromUtf8(note.title), 10, true, FAMILY));
        QLabel* body = make_label(QString::fromUtf8(note.body), 9, false, FAMILY);
        body->setWordWrap(true);
        body->setStyleSheet("color: #555;");
        card_layout->addWidget(body);
        layout->addWidget(card);
    }
    layout->addSpacing(4);

    QFont box_font = hide_forever_->font();
    box_font.setFamily(FAMILY);
    box_font.setPointSize(9);
    hide_forever_->setFont(box_font);
    auto* ok_button = new PrimaryPushButton(QStringLiteral("我知道了"), this);
    ok_button->setFixedWidth(100);
    connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hide_forever_);
    bottom->addStretch(1);
    bottom->addWidget(ok_button);
    layout->addLayout(bottom);
}

void WelcomeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QWidget* owner = parentWidget()) {
        adjustSize();
        const QRect frame = owner->window()->frameGeometry();
        move(frame.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
}

bool WelcomeDialog::should_hide_forever() const {
    return hide_forever_->isChecked();
}

}  // namespace tessera
