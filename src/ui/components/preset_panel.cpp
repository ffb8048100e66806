#include "ui/components/preset_panel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "core/preset_manager/preset_manager.h"
#include "core/preset_manager/preset_vocabulary.h"
#include "ui/components/preset_card.h"
#include "ui/dialogs/preset_edit_dialog.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/info_bar.h"
#include "ui/widgets/layout_helpers.h"
#include "ui/widgets/message_box.h"

namespace tessera {
namespace {

QString with_name(QString text, const QString& name) {
    return text.replace(QStringLiteral("{name}"), name);
}

std::vector<std::string> to_strings(const QStringList& list) {
    std::vector<std::string> strings;
    strings.reserve(list.size());
    for (const QString& text : list) {
        strings.push_back(text.toStdString());
    }
    return strings;
}

}  // namespace

PresetPanelOptions PresetPanelOptions::repository() {
    PresetPanelOptions options;
    options.created_text = QStringLiteral("预设 '{name}' 已创建");
    options.updated_text = QStringLiteral("预设 '{name}' 已更新");
    options.delete_question = QStringLiteral("确定要删除这个预设吗？删除后无法恢复。");
    options.deleted_text = QStringLiteral("预设已删除");
    options.blacklist_updated_text = QStringLiteral("黑名单已更新");
    return options;
}

PresetPanelOptions PresetPanelOptions::shop() {
    PresetPanelOptions options;
    options.created_text = QStringLiteral("专用预设 \"{name}\" 已创建");
    options.updated_text = QStringLiteral("专用预设 \"{name}\" 已更新");
    options.delete_question = QStringLiteral("确定要删除预设 \"{name}\" 吗？");
    options.deleted_text = QStringLiteral("预设 \"{name}\" 已删除");
    options.blacklist_updated_text = QStringLiteral("黑名单预设已更新");
    options.report_create_refusal = false;
    options.rebuild_after_toggle = true;
    return options;
}

PresetPanel::PresetPanel(PresetManager& store, RelicMode mode, PresetPanelOptions options,
                         QWidget* parent)
    : QWidget(parent), store_(store), options_(std::move(options)), mode_(mode) {
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    QLabel* title = make_label(QStringLiteral("预设管理"), 13, true);
    title->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(title);

    layout->addWidget(make_scroll_list(list_layout_, 8), 1);

    refresh();
}

void PresetPanel::set_mode(RelicMode mode) {
    mode_ = mode;
    refresh();
}

void PresetPanel::_clear_list() {
    while (QLayoutItem* item = list_layout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The list is often rebuilt from a signal of one of its own cards,
            // so the old widgets go only once that signal has returned.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

PresetCard* PresetPanel::_add_card(const Preset& preset, bool is_general,
                                   const std::vector<std::string>& vocabulary) {
    auto* card =
        new PresetCard(preset, is_general, affixes_missing_from(preset.affixes, vocabulary));
    list_layout_->addWidget(card);
    return card;
}

void PresetPanel::refresh() {
    _clear_list();
    // The vocabulary the card's edit dialog offers, whatever type the record claims.
    const std::vector<std::string> whitelist = store_.load_vocabulary(_whitelist_type());
    if (const std::optional<Preset> general = store_.get_general_preset(mode_)) {
        connect(_add_card(*general, true, whitelist), &PresetCard::edit_clicked, this,
                &PresetPanel::edit_general_preset);
    }
    for (const Preset& preset : store_.get_dedicated_presets(mode_)) {
        PresetCard* card = _add_card(preset, false, whitelist);
        connect(card, &PresetCard::edit_clicked, this, &PresetPanel::edit_dedicated_preset);
        connect(card, &PresetCard::delete_clicked, this, &PresetPanel::delete_dedicated_preset);
        connect(card, &PresetCard::toggle_clicked, this, &PresetPanel::toggle_dedicated_preset);
    }
    auto* create = new PrimaryPushButton(QStringLiteral("+ 创建专用预设"));
    create->setFixedHeight(32);
    connect(create, &QPushButton::clicked, this, &PresetPanel::create_dedicated_preset);
    list_layout_->addWidget(create);
    if (mode_ == RelicMode::DEEPNIGHT) {
        if (const std::optional<Preset> blacklist = store_.get_blacklist_preset()) {
            const std::vector<std::string> curses =
                store_.load_vocabulary(PRESET_TYPE_DEEPNIGHT_BLACKLIST);
            connect(_add_card(*blacklist, true, curses), &PresetCard::edit_clicked, this,
                    &PresetPanel::edit_blacklist);
        }
    }
    list_layout_->addStretch(1);
}

std::string PresetPanel::_whitelist_type() const {
    return mode_ == RelicMode::NORMAL ? PRESET_TYPE_NORMAL_WHITELIST
                                      : PRESET_TYPE_DEEPNIGHT_WHITELIST;
}

std::optional<Preset> PresetPanel::_find_dedicated(const QString& id) const {
    const PresetList presets = store_.get_dedicated_presets(mode_);
    if (const Preset* preset = find_preset(presets, id.toStdString())) {
        return *preset;
    }
    return std::nullopt;
}

template <typename OnSaved>
void PresetPanel::_open_dialog(const std::string& preset_type, const std::optional<Preset>& preset,
                               bool is_general, OnSaved on_saved) {
    PresetEditDialog dialog(store_.load_vocabulary(preset_type), preset, is_general, this);
    connect(&dialog, &PresetEditDialog::preset_saved, this,
            [&](const QString&, const QString& name, const QStringList& affixes) {
                on_saved(name, to_strings(affixes));
            });
    _run_dialog(dialog);
}

void PresetPanel::_after_change(const QString& title, const QString& text, bool announce) {
    refresh();
    if (announce) {
        emit presets_modified();
    }
    if (!_report_save_failure())
        InfoBar::success(title, text, info_bar_host_ ? info_bar_host_ : this);
}

// The change stays in the store (and on its card) while the file lags
// behind; the next change that writes the file saves it too.
bool PresetPanel::_report_save_failure() {
    const Result<void> saved = store_.last_save();
    if (saved)
        return false;
    InfoBar::error(QStringLiteral("保存失败"),
                   QStringLiteral("预设未能写入文件（%1）。修改只在本次运行中有效，"
                                  "下次修改预设时会再次写入。")
                       .arg(QString::fromStdString(saved.error())),
                   info_bar_host_ ? info_bar_host_ : this, {Qt::Vertical, true, {}, 8000});
    return true;
}

void PresetPanel::edit_general_preset() {
    const RelicMode mode = mode_;
    const std::optional<Preset> general = store_.get_general_preset(mode);
    if (!general) {
        return;
    }
    _open_dialog(_whitelist_type(), general, true,
                 [&](const QString&, const std::vector<std::string>& affixes) {
                     store_.update_general_preset(mode, affixes);
                     _after_change(QStringLiteral("保存成功"), QStringLiteral("通用预设已更新"),
                                   true);
                 });
}

void PresetPanel::create_dedicated_preset() {
    const RelicMode mode = mode_;
    if (store_.get_dedicated_presets(mode).size() >= MAX_DEDICATED_PRESETS) {
        _show_error(QStringLiteral("错误"), QStringLiteral("专用预设数量已达上限（20个）"));
        return;
    }
    _open_dialog(
        _whitelist_type(), std::nullopt, false,
        [&](const QString& name, const std::vector<std::string>& affixes) {
            const auto created = store_.create_dedicated_preset(mode, name.toStdString(), affixes);
            if (!created) {
                if (options_.report_create_refusal) {
                    _show_error(
                        QStringLiteral("错误"),
                        QStringLiteral("创建预设失败: ") + QString::fromStdString(created.error()));
                }
                return;
            }
            _after_change(QStringLiteral("创建成功"), with_name(options_.created_text, name), true);
        });
}

void PresetPanel::edit_dedicated_preset(const QString& id) {
    const RelicMode mode = mode_;
    const std::optional<Preset> preset = _find_dedicated(id);
    if (!preset) {
        return;
    }
    _open_dialog(
        _whitelist_type(), preset, false,
        [&](const QString& name, const std::vector<std::string>& affixes) {
            const Result<void> updated =
                store_.update_dedicated_preset(mode, preset->id, name.toStdString(), affixes);
            if (!updated) {
                // Only if the preset vanished while the dialog was open.
                _show_error(QStringLiteral("错误"), QString::fromStdString(updated.error()));
                refresh();
                return;
            }
            _after_change(QStringLiteral("保存成功"), with_name(options_.updated_text, name), true);
        });
}

void PresetPanel::delete_dedicated_preset(const QString& id) {
    const RelicMode mode = mode_;
    const std::optional<Preset> preset = _find_dedicated(id);
    if (!preset) {
        return;
    }
    const QString name = QString::fromStdString(preset->name);
    if (!_confirm(QStringLiteral("确认删除"), with_name(options_.delete_question, name))) {
        return;
    }
    store_.delete_dedicated_preset(mode, preset->id);
    _after_change(QStringLiteral("删除成功"), with_name(options_.deleted_text, name), true);
}

void PresetPanel::toggle_dedicated_preset(const QString& id) {
    store_.toggle_preset_active(mode_, id.toStdString());
    if (options_.rebuild_after_toggle) {
        refresh();
    }
    _report_save_failure();
}

void PresetPanel::edit_blacklist() {
    const std::optional<Preset> blacklist = store_.get_blacklist_preset();
    if (!blacklist) {
        return;
    }
    _open_dialog(PRESET_TYPE_DEEPNIGHT_BLACKLIST, blacklist, true,
                 [&](const QString&, const std::vector<std::string>& affixes) {
                     store_.update_blacklist_preset(affixes);
                     _after_change(QStringLiteral("保存成功"), options_.blacklist_updated_text,
                                   false);
                 });
}

void PresetPanel::_run_dialog(PresetEditDialog& dialog) {
    dialog.exec();
}

bool PresetPanel::_confirm(const QString& title, const QString& text) {
    return confirm(title, text, this);
}

void PresetPanel::_show_error(const QString& title, const QString& text) {
    inform(title, text, this);
}

}  // namespace tessera
