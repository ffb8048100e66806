#include "ui/dialogs/preset_edit_dialog.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>

#include "ui/dialogs/affix_check_list.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/layout_helpers.h"
#include "ui/widgets/line_edit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/theme.h"

namespace tessera {
namespace {

constexpr int LABEL_WIDTH = 80;
constexpr int BATCH_BUTTON_WIDTH = 80;

// No colour on ::item: it would paint over the colours the list gives its
// group headers and the entries the game does not have.
const QString LIST_STYLE = QStringLiteral(R"(
QListWidget {
    border: 1px solid #e0e0e0;
    border-radius: 6px;
    background: white;
    color: #333;
    outline: none;
    padding: 4px;
}
QListWidget::item {
    height: 38px;
    padding-left: 8px;
    border-radius: 4px;
    margin-bottom: 2px;
}
QListWidget::item:hover { background: #f5f5f5; }
QListWidget::item:selected { background: #e3f2fd; color: black; }
QListWidget::indicator {
    width: 20px;
    height: 20px;
    border-radius: 4px;
    border: 1px solid #c0c0c0;
    background: white;
    margin-right: 12px;
}
QListWidget::indicator:hover { border-color: #009faa; background: #f0f8ff; }
QListWidget::indicator:checked,
QListWidget::indicator:checked:selected {
    background: #009faa;
    border-color: #009faa;
    image: url(%1);
}
QListWidget::indicator:unchecked:selected { border-color: #009faa; background: white; }
)");

QLabel* fixed_label(const QString& text) {
    auto* label = new QLabel(text);
    label->setFixedWidth(LABEL_WIDTH);
    return label;
}

PushButton* batch_button(const QString& text, const QString& tooltip) {
    auto* button = new PushButton(text);
    button->setFixedWidth(BATCH_BUTTON_WIDTH);
    button->setToolTip(tooltip);
    button->setAutoDefault(false);
    return button;
}

Qt::CheckState ticked(Qt::CheckState) {
    return Qt::Checked;
}
Qt::CheckState unticked(Qt::CheckState) {
    return Qt::Unchecked;
}
Qt::CheckState flipped(Qt::CheckState state) {
    return state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
}

}  // namespace

PresetEditDialog::PresetEditDialog(const std::vector<std::string>& vocabulary,
                                   const std::optional<Preset>& preset, bool is_general,
                                   QWidget* parent)
    : QDialog(parent),
      preset_id_(preset ? preset->id : std::string()),
      is_general_(is_general),
      is_blacklist_(preset && preset->type == PRESET_TYPE_DEEPNIGHT_BLACKLIST) {
    setWindowTitle(is_blacklist_ ? QStringLiteral("编辑黑名单")
                   : preset      ? QStringLiteral("编辑预设")
                                 : QStringLiteral("创建预设"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    setMinimumSize(600, 500);
    // Room for a dozen rows of several hundred, within the screen it opens on.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    resize(640, screen ? std::clamp(screen->availableGeometry().height() - 80, 500, 720) : 500);
    _build_ui();
    list_->fill(vocabulary, preset ? preset->affixes : std::vector<std::string>());
    if (name_edit_ && preset) {
        name_edit_->setText(QString::fromStdString(preset->name));
    }
    total_ = list_->entry_count();
    _show_total(total_);
    _update_count();
}

void PresetEditDialog::_build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    if (is_blacklist_) {
        layout->addWidget(make_label(QStringLiteral("黑名单词条选择"), 16, true));
        QLabel* note = make_description(QStringLiteral("含有任一所选负面词条的深夜遗物不合格"));
        layout->addWidget(note);
    } else if (is_general_) {
        layout->addWidget(make_label(QStringLiteral("通用预设词条选择"), 16, true));
    } else {
        name_edit_ = new LineEdit;
        name_edit_->setPlaceholderText(QStringLiteral("输入预设名称"));
        auto* name_row = new QHBoxLayout;
        name_row->addWidget(fixed_label(QStringLiteral("预设名称:")));
        name_row->addWidget(name_edit_);
        layout->addLayout(name_row);
    }

    search_edit_ = new LineEdit;
    search_edit_->setPlaceholderText(QStringLiteral("输入关键词搜索词条"));
    auto* search_row = new QHBoxLayout;
    search_row->addWidget(fixed_label(QStringLiteral("搜索:")));
    search_row->addWidget(search_edit_);
    layout->addLayout(search_row);
    connect(search_edit_, &QLineEdit::textChanged, this, &PresetEditDialog::_apply_search);

    PushButton* all =
        batch_button(QStringLiteral("全选"), QStringLiteral("选择所有可见词条（受搜索过滤影响）"));
    PushButton* none = batch_button(QStringLiteral("全不选"),
                                    QStringLiteral("取消选择所有可见词条（受搜索过滤影响）"));
    PushButton* invert =
        batch_button(QStringLiteral("反选"), QStringLiteral("反选所有可见词条（受搜索过滤影响）"));
    connect(all, &QPushButton::clicked, this, [this] { _set_visible_ticks(ticked); });
    connect(none, &QPushButton::clicked, this, [this] { _set_visible_ticks(unticked); });
    connect(invert, &QPushButton::clicked, this, [this] { _set_visible_ticks(flipped); });
    auto* batch_row = new QHBoxLayout;
    batch_row->addWidget(new QLabel(QStringLiteral("批量操作:")));
    batch_row->addWidget(all);
    batch_row->addWidget(none);
    batch_row->addWidget(invert);
    batch_row->addStretch(1);
    layout->addLayout(batch_row);

    total_label_ = new QLabel;
    layout->addWidget(total_label_);

    list_ = new AffixCheckList;
    list_->setStyleSheet(LIST_STYLE.arg(theme::CHECK_MARK_WHITE));
    layout->addWidget(list_, 1);
    // In the list's place while a search finds nothing.
    no_match_label_ = new QLabel;
    no_match_label_->setAlignment(Qt::AlignCenter);
    no_match_label_->setWordWrap(true);
    no_match_label_->setStyleSheet(
        QStringLiteral("color: #888; border: 1px solid #e0e0e0;"
                       " border-radius: 6px; background: white;"));
    no_match_label_->hide();
    layout->addWidget(no_match_label_, 1);
    connect(list_, &QListWidget::itemChanged, this, &PresetEditDialog::_update_count);

    count_label_ = new QLabel;
    QFont count_font = count_label_->font();
    count_font.setPointSize(12);
    count_label_->setFont(count_font);
    count_label_->setStyleSheet(QStringLiteral("color: #666;"));
    layout->addWidget(count_label_);

    auto* cancel = new PushButton(QStringLiteral("取消"));
    auto* save = new PrimaryPushButton(QStringLiteral("保存"));
    // Enter in a text field must not press a button behind the user's back.
    cancel->setAutoDefault(false);
    save->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &PresetEditDialog::_save);
    auto* bottom_row = new QHBoxLayout;
    bottom_row->addStretch(1);
    bottom_row->addWidget(cancel);
    bottom_row->addWidget(save);
    layout->addLayout(bottom_row);
}

void PresetEditDialog::_apply_search(const QString& text) {
    const int shown = list_->filter(text);
    _show_total(shown);
    const bool none = shown == 0 && !text.isEmpty();
    no_match_label_->setText(QStringLiteral("没有包含「%1」的词条").arg(text));
    no_match_label_->setVisible(none);
    list_->setVisible(!none);
}

void PresetEditDialog::_show_total(int shown) {
    total_label_->setText(
        shown == total_
            ? QStringLiteral("词条列表 (共 %1 条):").arg(total_)
            : QStringLiteral("词条列表 (显示 %1 条，共 %2 条):").arg(shown).arg(total_));
}

void PresetEditDialog::_set_visible_ticks(Qt::CheckState (*next)(Qt::CheckState)) {
    list_->set_visible_ticks(next);
    _update_count();
}

void PresetEditDialog::_update_count() {
    count_label_->setText(QStringLiteral("已选择: %1 条").arg(list_->ticked_count()));
}

QStringList PresetEditDialog::get_selected_affixes() const {
    return list_->ticked();
}

QString PresetEditDialog::_entered_name() const {
    return name_edit_ ? name_edit_->text().trimmed() : QString();
}

void PresetEditDialog::_emit_saved() {
    const QString name = is_general_ ? QStringLiteral("通用预设") : _entered_name();
    emit preset_saved(QString::fromStdString(preset_id_), name, get_selected_affixes());
}

void PresetEditDialog::_save() {
    if (!is_general_ && _entered_name().isEmpty()) {
        _show_error(QStringLiteral("错误"), QStringLiteral("请输入预设名称"));
        return;
    }
    if (list_->ticked_count() == 0) {
        _show_error(QStringLiteral("错误"), QStringLiteral("请至少选择一条词条"));
        return;
    }
    _emit_saved();
    accept();
}

void PresetEditDialog::done(int result) {
    finishing_ = true;
    QDialog::done(result);
}

void PresetEditDialog::closeEvent(QCloseEvent* event) {
    if (finishing_) {
        QDialog::closeEvent(event);
        return;
    }
    // A close by the window frame keeps the user's work unless they say otherwise.
    QString question;
    if (!is_general_ && _entered_name().isEmpty()) {
        question = QStringLiteral("预设名称为空，是否放弃保存？");
    } else if (list_->ticked_count() == 0) {
        question = QStringLiteral("未选择任何词条，是否放弃保存？");
    }
    if (!question.isEmpty()) {
        if (!_confirm(QStringLiteral("提示"), question)) {
            event->ignore();
            return;
        }
        done(QDialog::Rejected);
        event->accept();
        return;
    }
    _emit_saved();
    done(QDialog::Accepted);
    event->accept();
}

bool PresetEditDialog::_confirm(const QString& title, const QString& text) {
    return confirm(title, text, this);
}

void PresetEditDialog::_show_error(const QString& title, const QString& text) {
    inform(title, text, this);
}

}  // namespace tessera
