#include "ui/pages/page_save.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "core/settings/settings.h"
#include "core/utils/json_file.h"
#include "core/utils/paths.h"
#include "ui/pages/page_scaffold.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_widget.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/info_bar.h"
#include "ui/widgets/line_edit.h"
#include "ui/widgets/message_box.h"

namespace tessera {
namespace {

const InfoBarOptions BAR_OPTIONS{Qt::Horizontal, true, InfoBarPosition::BOTTOM_RIGHT, 3000};
const QString GREY = QStringLiteral("gray");
constexpr int MIN_LIST_HEIGHT = 136;  // two backup rows

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// "512 KB" below a megabyte (a save is small), "1.5 MB" from there.
QString file_size(std::uintmax_t bytes) {
    if (bytes < 1048576)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / 1048576.0, 'f', 1));
}

QString quoted(const BackupEntry& backup) {
    return QStringLiteral("\"%1\"").arg(text(backup.display_name));
}

template <typename Button>
Button* sized_button(const QString& caption, int width, int height = -1) {
    auto* button = new Button(caption);
    if (height < 0) {
        button->setFixedWidth(width);
    } else {
        button->setFixedSize(width, height);
    }
    return button;
}

}  // namespace

SavePage::SavePage(QWidget* parent) : QWidget(parent), save_manager_(_read_steam_path()) {
    setObjectName("SavePage");
    // The page scrolls as a whole only when the window is too short for the
    // two cards and a few backup rows; otherwise the backup list takes the rest.
    QVBoxLayout* layout = make_scroll_page(this, QStringLiteral("存档管理"));
    layout->addWidget(_build_user_card());
    layout->addWidget(_build_save_card());
    layout->addWidget(_build_backup_card(), 1);

    _fill_users();
    _show_steam_path(QStringLiteral("未检测到，请在设置中配置"));
    connect(user_combo_, &QComboBox::currentIndexChanged, this, &SavePage::_refresh);
    _refresh();
}

std::string SavePage::_read_steam_path() {
    // Any trouble with the file means detection, so the store is asked with "".
    const Result<Json> read = read_json_file(get_user_data_path_or_report(SETTINGS_FILE));
    if (!read || !read->is_object()) {
        return "";
    }
    const auto it = read->find("steam_path");
    return (it != read->end() && it->is_string()) ? it->get<std::string>() : "";
}

QWidget* SavePage::_build_user_card() {
    QVBoxLayout* layout = nullptr;
    CardWidget* card = make_titled_card(layout, QStringLiteral("Steam 用户"));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("选择用户:"));
    label->setFixedWidth(80);
    user_combo_ = new ComboBox;
    // 300 pixels, or wider when a persona name would push "[最近登录]" out of sight.
    user_combo_->setMinimumWidth(300);
    user_combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(label);
    row->addWidget(user_combo_);
    row->addStretch(1);
    layout->addLayout(row);
    steam_status_ = make_description({}, GREY);
    layout->addWidget(steam_status_);
    // On Linux the folders come from Proton and are worth naming.
    locations_note_ = make_description({}, GREY);
    locations_note_->setWordWrap(true);
    locations_note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    locations_note_->installEventFilter(this);
    layout->addWidget(locations_note_);
    return card;
}

bool SavePage::eventFilter(QObject* watched, QEvent* event) {
    // The layout sizes a wrapping label for one line; a long Proton path
    // wraps to more, so its height is reserved from its width.
    if (watched == locations_note_ && event->type() == QEvent::Resize) {
        locations_note_->setMinimumHeight(
            locations_note_->heightForWidth(locations_note_->width()));
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* SavePage::_build_save_card() {
    QVBoxLayout* layout = nullptr;
    CardWidget* card = make_titled_card(layout, QStringLiteral("当前存档"));
    auto* status_row = new QHBoxLayout;
    save_status_ = new QLabel(QStringLiteral("存档状态: 检测中..."));
    save_time_ = new QLabel;
    status_row->addWidget(save_status_);
    status_row->addStretch(1);
    status_row->addWidget(save_time_);
    layout->addLayout(status_row);

    auto* button_row = new QHBoxLayout;
    backup_button_ = sized_button<PrimaryPushButton>(QStringLiteral("备份存档"), 120);
    auto* refresh_button = sized_button<PushButton>(QStringLiteral("刷新"), 80);
    button_row->addWidget(backup_button_);
    button_row->addWidget(refresh_button);
    button_row->addStretch(1);
    layout->addLayout(button_row);
    connect(backup_button_, &QPushButton::clicked, this, &SavePage::_backup);
    connect(refresh_button, &QPushButton::clicked, this, &SavePage::_refresh);
    return card;
}

QWidget* SavePage::_build_backup_card() {
    QVBoxLayout* layout = nullptr;
    CardWidget* card = make_titled_card(layout, QStringLiteral("备份列表"));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Its height is what the page leaves it, never what its rows would like.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    scroll->setMinimumHeight(MIN_LIST_HEIGHT);
    auto* content = new QWidget;
    backup_list_ = new QVBoxLayout(content);
    backup_list_->setContentsMargins(0, 0, 0, 0);
    backup_list_->setSpacing(8);
    backup_list_->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    return card;
}

QWidget* SavePage::_make_backup_row(const BackupEntry& backup) {
    auto* row = new QFrame;
    row->setObjectName("BackupRow");
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral(
        "QFrame#BackupRow { background: #f8f8f8; border-radius: 6px; padding: 4px; }"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);

    QLabel* name = make_label(text(backup.display_name), 10, false, QStringLiteral("Segoe UI"));
    name->setTextFormat(Qt::PlainText);  // a file made by hand may hold markup
    name->setMinimumWidth(150);
    QLabel* size = make_description(file_size(backup.size), GREY);
    size->setFixedWidth(60);
    layout->addWidget(name);
    layout->addWidget(make_description(text(backup.modified_time), GREY));
    layout->addWidget(size);
    layout->addStretch(1);

    auto* restore = sized_button<PrimaryPushButton>(QStringLiteral("恢复"), 60, 28);
    auto* rename = sized_button<PushButton>(QStringLiteral("重命名"), 70, 28);
    auto* remove = sized_button<PushButton>(QStringLiteral("删除"), 60, 28);
    layout->addWidget(restore);
    layout->addWidget(rename);
    layout->addWidget(remove);
    connect(restore, &QPushButton::clicked, this, [this, backup] { _restore(backup); });
    connect(rename, &QPushButton::clicked, this, [this, backup] { _rename(backup); });
    connect(remove, &QPushButton::clicked, this, [this, backup] { _delete(backup); });
    return row;
}

QString SavePage::selected_user() const {
    return user_combo_->currentData().toString();
}

void SavePage::_fill_users() {
    user_combo_->clear();
    const SteamUsers& users = save_manager_.get_users();
    if (users.empty()) {
        user_combo_->addItem(QStringLiteral("未检测到Steam用户"));
        return;
    }
    int marked = -1;
    for (const auto& [steam_id, user] : users) {
        QString entry = QStringLiteral("%1 (%2)").arg(text(user.name), text(steam_id));
        if (user.most_recent) {
            entry += QStringLiteral(" [最近登录]");
            marked = user_combo_->count();
        }
        user_combo_->addItem(entry, text(steam_id));
    }
    // With no account marked, the store's choice (the latest login) is the
    // one the shop's save-load mode uses too.
    const int selected =
        marked >= 0 ? marked : user_combo_->findData(text(save_manager_.get_most_recent_user()));
    user_combo_->setCurrentIndex(std::max(selected, 0));
}

void SavePage::_show_steam_path(const QString& missing_text) {
    const QString folder = text(save_manager_.steam_path());
    steam_status_->setText(
        QStringLiteral("Steam路径: %1").arg(folder.isEmpty() ? missing_text : folder));
}

void SavePage::update_steam_path(const QString& steam_path) {
    save_manager_.set_steam_path(steam_path.toStdString());
    _fill_users();
    _show_steam_path(QStringLiteral("未检测到"));
    _refresh();
}

void SavePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _refresh();
}

void SavePage::_refresh() {
    _refresh_save_info();
    _refresh_backups();
}

void SavePage::_refresh_save_info() {
    // A restore may just have created the save folder, so the note is read afresh.
    // The Steam folder stands on the line above; its note only adds why none is in use.
    const SaveLocations found = save_manager_.locations();
    const QString note = text(found.login_file_found || found.steam_note.empty()
                                  ? found.save_note
                                  : found.steam_note + "\n" + found.save_note);
    locations_note_->setText(note);
    locations_note_->setVisible(!note.isEmpty());

    const QString steam_id = selected_user();
    if (steam_id.isEmpty()) {
        save_status_->setText(QStringLiteral("存档状态: 未选择用户"));
        save_time_->clear();
        backup_button_->setEnabled(false);
        return;
    }
    const SaveInfo info = save_manager_.get_save_info(steam_id.toStdString());
    if (!info.exists) {
        save_status_->setText(QStringLiteral("存档状态: 未找到存档文件"));
        save_time_->clear();
        backup_button_->setEnabled(false);
        return;
    }
    save_status_->setText(QStringLiteral("存档状态: 已找到 (%1)").arg(file_size(info.size)));
    save_time_->setText(QStringLiteral("最后修改: %1").arg(text(info.modified_time)));
    backup_button_->setEnabled(true);
}

void SavePage::_refresh_backups() {
    // Deferred: the row whose button was pressed may be the one going.
    for (QWidget* row : backup_rows_) {
        backup_list_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    backup_rows_.clear();
    const QString steam_id = selected_user();
    if (steam_id.isEmpty()) {
        return;
    }
    const std::vector<BackupEntry> backups = save_manager_.get_backups(steam_id.toStdString());
    if (backups.empty()) {
        QLabel* none = make_label(QStringLiteral("暂无备份"), 9);
        none->setStyleSheet(QStringLiteral("color: gray;"));
        none->setAlignment(Qt::AlignCenter);
        backup_list_->insertWidget(0, none);
        backup_rows_.append(none);
        return;
    }
    for (const BackupEntry& backup : backups) {
        QWidget* row = _make_backup_row(backup);
        backup_list_->insertWidget(backup_list_->count() - 1, row);
        backup_rows_.append(row);
    }
}

bool SavePage::_report(const SaveResult& result, const QString& success_title,
                       const QString& error_title) {
    if (result) {
        InfoBar::success(success_title, text(*result), this, BAR_OPTIONS);
    } else {
        InfoBar::error(error_title, text(result.error()), this, BAR_OPTIONS);
    }
    return bool(result);
}

void SavePage::_backup() {
    const QString steam_id = selected_user();
    if (steam_id.isEmpty()) {
        return;
    }
    const std::optional<QString> name = _ask_name(
        QStringLiteral("备份存档"), QStringLiteral("输入备份名称（留空使用时间戳）:"), {});
    if (!name) {
        return;
    }
    const SaveResult result =
        save_manager_.backup_save(steam_id.toStdString(), name->trimmed().toStdString());
    if (_report(result, QStringLiteral("备份成功"), QStringLiteral("备份失败"))) {
        _refresh_backups();
    }
}

void SavePage::_restore(const BackupEntry& backup) {
    const QString steam_id = selected_user();
    if (steam_id.isEmpty()) {
        return;
    }
    if (!_confirm(
            QStringLiteral("确认恢复"),
            QStringLiteral("确定要恢复备份 %1 吗？\n当前存档将被覆盖。").arg(quoted(backup)))) {
        return;
    }
    const SaveResult result = save_manager_.restore_save(steam_id.toStdString(), backup.path);
    if (_report(result, QStringLiteral("恢复成功"), QStringLiteral("恢复失败"))) {
        _refresh_save_info();
    }
}

void SavePage::_rename(const BackupEntry& backup) {
    const std::optional<QString> name = _ask_name(
        QStringLiteral("重命名备份"), QStringLiteral("输入新名称:"), text(backup.display_name));
    if (!name || name->trimmed().isEmpty()) {
        return;
    }
    const SaveResult result =
        save_manager_.rename_backup(backup.path, name->trimmed().toStdString());
    if (_report(result, QStringLiteral("重命名成功"), QStringLiteral("重命名失败"))) {
        _refresh_backups();
    }
}

void SavePage::_delete(const BackupEntry& backup) {
    if (!_confirm(QStringLiteral("确认删除"),
                  QStringLiteral("确定要删除备份 %1 吗？\n此操作不可撤销。").arg(quoted(backup)))) {
        return;
    }
    if (_report(save_manager_.delete_backup(backup.path), QStringLiteral("删除成功"),
                QStringLiteral("删除失败"))) {
        _refresh_backups();
    }
}

std::optional<QString> SavePage::_ask_name(const QString& title, const QString& label,
                                           const QString& initial) {
    MessageBox box(title, label, this);
    auto* edit = new LineEdit;
    edit->setMinimumWidth(350);
    edit->setText(initial);
    box.add_body_widget(edit);
    if (box.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return edit->text();
}

bool SavePage::_confirm(const QString& title, const QString& question) {
    return confirm_risky(title, question, this);
}

}  // namespace tessera
