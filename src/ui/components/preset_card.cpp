#include "ui/components/preset_card.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <algorithm>

#include "ui/widgets/buttons.h"
#include "ui/widgets/layout_helpers.h"
#include "ui/widgets/theme.h"

namespace tessera {
namespace {

constexpr int ACTION_BUTTON_WIDTH = 60;

const QString UNKNOWN_TEXT = QStringLiteral("游戏中没有此词条");

const QString EXPAND_STYLE = QStringLiteral(
    "QPushButton { border: none; background: transparent; font-size: 10pt; padding: 0; }"
    "QPushButton:hover { background: #f0f0f0; border-radius: 3px; }");

QLabel* affix_label(const QString& text, const QString& colour, bool italic) {
    QLabel* label = make_label(text, 9, false, QStringLiteral("Segoe UI"));
    QFont font = label->font();
    font.setItalic(italic);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

PushButton* action_button(const QString& text) {
    auto* button = new PushButton(text);
    button->setFixedWidth(ACTION_BUTTON_WIDTH);
    return button;
}

}  // namespace

PresetCard::PresetCard(const Preset& preset, bool is_general,
                       const std::vector<std::string>& unknown, QWidget* parent)
    : CardWidget(parent), id_(QString::fromStdString(preset.id)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    auto* top_row = new QHBoxLayout;
    top_row->setSpacing(8);

    expand_button_ = new QPushButton(QStringLiteral("▶"));
    expand_button_->setFixedSize(20, 20);
    expand_button_->setCursor(Qt::PointingHandCursor);
    expand_button_->setStyleSheet(EXPAND_STYLE);
    connect(expand_button_, &QPushButton::clicked, this, &PresetCard::_toggle_expanded);
    top_row->addWidget(expand_button_);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // Names are the user's own and may be long: they wrap rather than push
    // the buttons out of the card.
    QLabel* name = make_label(QString::fromStdString(preset.name), 10, true);
    name->setWordWrap(true);
    titles->addWidget(name);
    QLabel* count = make_label(QStringLiteral("%1 条词条").arg(preset.affixes.size()), 10);
    count->setStyleSheet(QStringLiteral("color: #888;"));
    titles->addWidget(count);
    if (!unknown.empty()) {
        QLabel* marked =
            make_label(QStringLiteral("⚠ %1: %2 条").arg(UNKNOWN_TEXT).arg(unknown.size()), 9);
        marked->setStyleSheet(QStringLiteral("color: %1;").arg(theme::ERROR.name()));
        marked->setToolTip(QStringLiteral("%1，可在“编辑”中取消勾选后删除").arg(UNKNOWN_TEXT));
        titles->addWidget(marked);
    }
    top_row->addLayout(titles);
    top_row->addStretch(1);

    if (!is_general) {
        active_box_ = new QCheckBox(QStringLiteral("启用"));
        active_box_->setChecked(preset.is_active);
        connect(active_box_, &QCheckBox::toggled, this, [this] { emit toggle_clicked(id_); });
        top_row->addWidget(active_box_);
    }
    edit_button_ = action_button(QStringLiteral("编辑"));
    connect(edit_button_, &QPushButton::clicked, this, [this] { emit edit_clicked(id_); });
    top_row->addWidget(edit_button_);
    if (!is_general) {
        delete_button_ = action_button(QStringLiteral("删除"));
        connect(delete_button_, &QPushButton::clicked, this, [this] { emit delete_clicked(id_); });
        top_row->addWidget(delete_button_);
    }
    layout->addLayout(top_row);

    affix_list_ = _build_affix_list(preset.affixes, unknown);
    affix_list_->setVisible(false);
    layout->addWidget(affix_list_);
}

QWidget* PresetCard::_build_affix_list(const std::vector<std::string>& affixes,
                                       const std::vector<std::string>& unknown) {
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(24, 4, 4, 4);
    layout->setSpacing(2);
    const int shown = std::min<int>(int(affixes.size()), SHOWN_AFFIXES);
    for (int i = 0; i < shown; ++i) {
        const QString text = QStringLiteral("• ") + QString::fromStdString(affixes[i]);
        if (std::find(unknown.begin(), unknown.end(), affixes[i]) == unknown.end()) {
            layout->addWidget(affix_label(text, QStringLiteral("#555"), false));
            continue;
        }
        QLabel* label = affix_label(text + QStringLiteral("（%1）").arg(UNKNOWN_TEXT),
                                    theme::ERROR.name(), false);
        label->setToolTip(UNKNOWN_TEXT);
        layout->addWidget(label);
    }
    if (int(affixes.size()) > SHOWN_AFFIXES) {
        layout->addWidget(
            affix_label(QStringLiteral("... 还有 %1 条").arg(int(affixes.size()) - SHOWN_AFFIXES),
                        QStringLiteral("#999"), true));
    }
    return list;
}

void PresetCard::_toggle_expanded() {
    expanded_ = !expanded_;
    expand_button_->setText(expanded_ ? QStringLiteral("▼") : QStringLiteral("▶"));
    affix_list_->setVisible(expanded_);
}

}  // namespace tessera
