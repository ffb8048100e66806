#include "ui/pages/page_settings.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/save_manager/steam_accounts.h"
#include "core/utils/console.h"
#include "platform/stop_key.h"
#include "ui/pages/page_scaffold.h"
#include "ui/pages/preset_transfer_actions.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_widget.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/info_bar.h"
#include "ui/widgets/line_edit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/switch_button.h"

namespace tessera {
namespace {

const QString TRIPLE_VALID_DESCRIPTION =
    QStringLiteral("开启: 3条词条匹配才合格 | 关闭: 2条词条匹配即合格");
constexpr int ROW_LABEL_WIDTH = 150;
constexpr int WIDE_ROW_LABEL_WIDTH = 180;

// Full-width and other Unicode decimal digits count as digits.
QString ascii_digits(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int digit = c.digitValue();
        out += (digit >= 0 && c.category() == QChar::Number_DecimalDigit) ? QChar(u'0' + digit) : c;
    }
    return out;
}

QHBoxLayout* make_row(QVBoxLayout* card_layout, const QString& label,
                      int label_width = ROW_LABEL_WIDTH) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* name = new QLabel(label);
    name->setFixedWidth(label_width);
    row->addWidget(name);
    card_layout->addLayout(row);
    return row;
}

SwitchButton* add_switch_row(QVBoxLayout* card_layout, const QString& label, bool checked,
                             int label_width = ROW_LABEL_WIDTH) {
    auto* button = new SwitchButton;
    button->setChecked(checked);
    QHBoxLayout* row = make_row(card_layout, label, label_width);
    row->addWidget(button);
    row->addStretch(1);
    return button;
}

LineEdit* add_number_row(QVBoxLayout* card_layout, const QString& label, const QString& text) {
    auto* edit = new LineEdit;
    edit->setFixedWidth(80);
    edit->setText(text);
    QHBoxLayout* row = make_row(card_layout, label);
    row->addWidget(edit);
    row->addStretch(1);
    return edit;
}

// A settings card: 20-pixel margins, 12-pixel spacing, a 16 pt bold title.
CardWidget* start_card(QVBoxLayout*& layout, const QString& title) {
    CardWidget* card = make_card(layout, 20, 20, 12);
    layout->addWidget(make_label(title, 16, true));
    return card;
}

void print_error(const char* what, const std::string& error) {
    console_line(std::string("[错误] ") + what + ": " + error);
}

// The shortest text that reads back as the same double, so an untouched
// value is saved exactly as it was read.
QString round_trip_text(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, int(end - buffer));
}

const InfoBarOptions BAR_OPTIONS{Qt::Horizontal, true, InfoBarPosition::BOTTOM_RIGHT, 3000};

}  // namespace

double parse_template_threshold(const QString& text) {
    bool ok = false;
    const double value = ascii_digits(text).toDouble(&ok);
    if (!ok || std::isnan(value)) {
        return DEFAULT_TEMPLATE_THRESHOLD;
    }
    return std::clamp(value, 0.0, 1.0);
}

int parse_brightness_threshold(const QString& text) {
    const QString digits = ascii_digits(text).trimmed();
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok, 10);
    if (ok) {
        return int(std::clamp<qlonglong>(value, 0, 255));
    }
    // Too many digits for 64 bits is still an integer: clamp it by its sign.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (integer.match(digits).hasMatch()) {
        return digits.startsWith('-') ? 0 : 255;
    }
    return DEFAULT_BRIGHTNESS_THRESHOLD;
}

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent), store_(SettingsStore::user()) {
    setObjectName("SettingsPage");
    // Through the page's own dialogs, which its tests answer.
    transfer_ = new PresetTransferActions(
        this,
        {[this](const QString& title, const QString& proposed, const QString& filter) {
             return _choose_save_file(title, proposed, filter);
         },
         [this](const QString& title, const QString& filter) {
             return _choose_open_file(title, filter);
         },
         [this](const QString& title, const QString& text) { return _confirm(title, text); }});
    connect(transfer_, &PresetTransferActions::presets_imported, this,
            &SettingsPage::presets_imported);
    _load_settings();
    _build_ui();
    _connect_controls();
}

void SettingsPage::_load_settings() {
    const SettingsStore::Loaded loaded = store_.load();
    settings_ = loaded.settings;
    if (!loaded.exists) {
        console_line("[信息] 首次启动，创建默认设置");
        if (const Result<void> saved = store_.save(settings_); !saved) {
            print_error("保存默认设置失败", saved.error());
        }
        return;
    }
    if (!loaded.error.empty()) {
        print_error("加载设置失败", loaded.error);
    }
}

void SettingsPage::_build_ui() {
    QVBoxLayout* layout = make_scroll_page(this, QStringLiteral("设置"));
    layout->addWidget(_build_general_card());
    layout->addWidget(_build_repository_card());
    layout->addWidget(_build_shop_card());
    layout->addWidget(_build_developer_card());
    layout->addStretch(1);
    developer_revealed_ = settings_.developer_mode;
    developer_card_->setVisible(developer_revealed_);
}

QWidget* SettingsPage::_build_general_card() {
    QVBoxLayout* layout = nullptr;
    CardWidget* card = start_card(layout, QStringLiteral("通用设置"));

    QHBoxLayout* presets_row = make_row(layout, QStringLiteral("预设配置管理:"));
    auto* export_button = new PushButton(QStringLiteral("导出预设"));
    auto* import_button = new PushButton(QStringLiteral("导入预设"));
    export_button->setFixedWidth(120);
    import_button->setFixedWidth(120);
    presets_row->addWidget(export_button);
    presets_row->addWidget(import_button);
    presets_row->addStretch(1);
    layout->addWidget(
        make_description(QStringLiteral("导出/导入所有预设配置（导入会覆盖当前配置）")));
    connect(export_button, &QPushButton::clicked, transfer_,
            &PresetTransferActions::export_presets);
    connect(import_button, &QPushButton::clicked, transfer_,
            &PresetTransferActions::import_presets);

    QHBoxLayout* steam_row = make_row(layout, QStringLiteral("Steam安装目录:"));
    steam_path_edit_ = new LineEdit;
    // The default limit of 32767 characters would cut a long path at the next save.
    steam_path_edit_->setMaxLength(std::numeric_limits<int>::max());
    steam_path_edit_->setPlaceholderText(QStringLiteral("留空自动检测（默认路径）"));
    steam_path_edit_->setText(QString::fromStdString(settings_.steam_path));
    auto* browse_button = new PushButton(QStringLiteral("浏览"));
    browse_button->setFixedWidth(80);
    steam_row->addWidget(steam_path_edit_, 1);
    steam_row->addWidget(browse_button);
    layout->addWidget(
        make_description(QStringLiteral("用于读取Steam用户信息，留空则自动检测默认安装路径")));
    // Where the backups really come from: the folders found for this field.
    steam_found_label_ = make_description(QString());
    steam_found_label_->setWordWrap(true);
    layout->addWidget(steam_found_label_);
    _update_steam_note();
    connect(steam_path_edit_, &QLineEdit::textChanged, this, &SettingsPage::_update_steam_note);
    connect(browse_button, &QPushButton::clicked, this, &SettingsPage::_browse_steam_path);

    QHBoxLayout* stop_row = make_row(layout, QStringLiteral("停止快捷键:"));
    stop_key_combo_ = new ComboBox;
    for (const std::string_view name : platform::STOP_KEY_NAMES)
        stop_key_combo_->addItem(QString::fromLatin1(name.data(), int(name.size())));
    stop_key_combo_->setCurrentText(QString::fromStdString(settings_.stop_key));
    stop_key_combo_->setFixedWidth(100);
    stop_row->addWidget(stop_key_combo_);
    stop_row->addStretch(1);
    layout->addWidget(
        make_description(QStringLiteral("自动化运行时按下即可停止，游戏窗口在前台时同样有效")));

    QHBoxLayout* capture_row = make_row(layout, QStringLiteral("截图方式:"));
    capture_method_combo_ = new ComboBox;
    for (const platform::CaptureMethod method : platform::CAPTURE_METHODS) {
        const std::string_view name = platform::capture_method_name(method);
        const std::string_view key = platform::capture_method_key(method);
        capture_method_combo_->addItem(QString::fromUtf8(name.data(), int(name.size())),
                                       QString::fromLatin1(key.data(), int(key.size())));
    }
    capture_method_combo_->setCurrentIndex(
        capture_method_combo_->findData(QString::fromStdString(settings_.capture_method)));
    capture_method_combo_->setFixedWidth(140);
    capture_row->addWidget(capture_method_combo_);
    capture_row->addStretch(1);
    QLabel* capture_description = make_description(
        QStringLiteral("自动: 每次运行开始时依次尝试 WGC、桌面复制、GDI、PrintWindow，"
                       "使用第一种能读到游戏画面的（Windows）。\n"
                       "画面全黑或不动时请换一种，或将游戏改为无边框窗口，"
                       "或关闭 Windows 的“窗口化游戏优化”"));
    capture_description->setWordWrap(true);
    layout->addWidget(capture_description);
    return card;
}

QWidget* SettingsPage::_build_repository_card() {
    QVBoxLayout* layout = nullptr;
    CardWidget* card = start_card(layout, QStringLiteral("仓库清理设置"));
    allow_favorited_switch_ = add_switch_row(layout, QStringLiteral("允许操作被收藏遗物:"),
                                             settings_.allow_operate_favorited);
    triple_valid_switch_ =
        add_switch_row(layout, QStringLiteral("三有效模式:"), !settings_.require_double_valid);
    layout->addWidget(make_description(TRIPLE_VALID_DESCRIPTION));
    return card;
}

QWidget* SettingsPage::_build_shop_card() {
    QVBoxLayout* layout = nullptr;
    CardWidget* card = start_card(layout, QStringLiteral("商店筛选设置"));
    shop_triple_valid_switch_ =
        add_switch_row(layout, QStringLiteral("三有效模式:"), !settings_.shop_require_double_valid);
    layout->addWidget(make_description(TRIPLE_VALID_DESCRIPTION));
    return card;
}

QWidget* SettingsPage::_build_developer_card() {
    QVBoxLayout* layout = nullptr;
    developer_card_ = start_card(layout, QStringLiteral("🔧 开发者设置"));

    auto* hint = new QLabel(QStringLiteral("以下为高级选项，修改前请确保了解其作用"));
    hint->setStyleSheet("color: #e67e22;");
    layout->addWidget(hint);

    ocr_debug_switch_ = add_switch_row(layout, QStringLiteral("OCR调试模式:"), settings_.ocr_debug);
    layout->addWidget(make_description(QStringLiteral("开启后保存OCR识别的截图和结果到debug目录")));

    template_threshold_edit_ = add_number_row(layout, QStringLiteral("模板匹配阈值:"),
                                              round_trip_text(settings_.template_threshold));
    layout->addWidget(
        make_description(QStringLiteral("商店模板匹配的置信度阈值（0.0-1.0），默认0.7")));

    brightness_threshold_edit_ = add_number_row(layout, QStringLiteral("亮度阈值:"),
                                                QString::number(settings_.brightness_threshold));
    layout->addWidget(
        make_description(QStringLiteral("遗物亮/暗状态判断的亮度阈值（0-255），默认45")));

    sl_mode_switch_ = add_switch_row(layout, QStringLiteral("根据合格遗物数量停止:"),
                                     settings_.sl_mode_enabled, WIDE_ROW_LABEL_WIDTH);
    QLabel* sl_description = make_description(
        QStringLiteral("开启后商店筛选的「停止暗痕」将替换为「停止合格遗物数量」，\n"
                       "暗痕不足时自动退出到标题画面恢复存档继续购买，直到达到目标数量"));
    sl_description->setWordWrap(true);
    layout->addWidget(sl_description);
    return developer_card_;
}

void SettingsPage::_connect_controls() {
    for (SwitchButton* button : {allow_favorited_switch_, triple_valid_switch_,
                                 shop_triple_valid_switch_, ocr_debug_switch_, sl_mode_switch_}) {
        connect(button, &QAbstractButton::toggled, this, &SettingsPage::_auto_save);
    }
    for (LineEdit* edit :
         {steam_path_edit_, template_threshold_edit_, brightness_threshold_edit_}) {
        connect(edit, &QLineEdit::textChanged, this, &SettingsPage::_auto_save);
    }
    connect(stop_key_combo_, &QComboBox::currentTextChanged, this, &SettingsPage::_auto_save);
    connect(capture_method_combo_, &QComboBox::currentIndexChanged, this,
            &SettingsPage::_auto_save);
}

Settings SettingsPage::_collect_settings() const {
    Settings s;
    s.allow_operate_favorited = allow_favorited_switch_->isChecked();
    s.require_double_valid = !triple_valid_switch_->isChecked();
    s.shop_require_double_valid = !shop_triple_valid_switch_->isChecked();
    s.steam_path = steam_path_edit_->text().toStdString();
    s.ocr_debug = ocr_debug_switch_->isChecked();
    s.template_threshold = parse_template_threshold(template_threshold_edit_->text());
    s.brightness_threshold = parse_brightness_threshold(brightness_threshold_edit_->text());
    s.sl_mode_enabled = sl_mode_switch_->isChecked();
    s.developer_mode = developer_revealed_;
    s.stop_key = stop_key_combo_->currentText().toStdString();
    s.capture_method = capture_method_combo_->currentData().toString().toStdString();
    return s;
}

void SettingsPage::_auto_save() {
    const std::string previous_steam_path = settings_.steam_path;
    const Settings collected = _collect_settings();
    if (const Result<void> saved = store_.save(collected); !saved) {
        print_error("自动保存设置失败", saved.error());
        return;
    }
    settings_ = collected;
    emit settings_changed(settings_);
    if (settings_.steam_path != previous_steam_path) {
        emit steam_path_changed(QString::fromStdString(settings_.steam_path));
    }
}

void SettingsPage::show_developer_settings() {
    if (developer_revealed_) {
        return;
    }
    developer_revealed_ = true;
    developer_card_->setVisible(true);
    _auto_save();
    InfoBar::success(QStringLiteral("🎉 开发者模式已激活"),
                     QStringLiteral("开发者设置已在设置页面底部显示"), this, BAR_OPTIONS);
}

void SettingsPage::_update_steam_note() {
    const SaveLocations found =
        SteamAccounts::find_locations(steam_path_edit_->text().toStdString());
    QStringList lines;
    for (const std::string& note : {found.steam_note, found.save_note}) {
        if (!note.empty())
            lines << QString::fromStdString(note);
    }
    steam_found_label_->setText(lines.join('\n'));
    steam_found_label_->setVisible(!lines.isEmpty());
}

void SettingsPage::_browse_steam_path() {
    const QString current = steam_path_edit_->text();
    // An empty field starts where Steam was found, or at the usual Windows folder.
    const std::string found = SteamAccounts::find_locations("").steam_path;
    const QString start = !current.isEmpty() ? current
                          : !found.empty()   ? QString::fromStdString(found)
                                             : QString::fromUtf8(DEFAULT_STEAM_PATH);
    const QString chosen = _choose_directory(QStringLiteral("选择Steam安装目录"), start);
    if (!chosen.isEmpty()) {
        steam_path_edit_->setText(chosen);
    }
}

QString SettingsPage::_choose_directory(const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(this, title, start);
}

QString SettingsPage::_choose_save_file(const QString& title, const QString& proposed,
                                        const QString& filter) {
    return QFileDialog::getSaveFileName(this, title, proposed, filter);
}

QString SettingsPage::_choose_open_file(const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(this, title, QString(), filter);
}

bool SettingsPage::_confirm(const QString& title, const QString& text) {
    return confirm_risky(title, text, this);
}

}  // namespace tessera
