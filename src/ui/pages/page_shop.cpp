#include "ui/pages/page_shop.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

#include "core/preset_manager/preset_manager.h"
#include "core/run/sell_guard.h"
#include "core/shop_automation/reroll_backup.h"
#include "ui/components/preset_panel.h"
#include "ui/components/relic_card.h"
#include "ui/components/relic_records_box.h"
#include "ui/components/run_dashboard.h"
#include "ui/components/run_status_strip.h"
#include "ui/dialogs/icon_calibration_dialog.h"
#include "ui/pages/page_scaffold.h"
#include "ui/pages/shop_thread.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_widget.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/info_bar.h"
#include "ui/widgets/message_box.h"

namespace tessera {
namespace {

// At most one write of the record file per this many milliseconds of a run.
constexpr int RECORD_SAVE_DELAY_MS = 3000;

const std::array<DashboardCounter, 4> COUNTERS = {{
    {"已购买", "total_purchased", "#2196F3"},
    {"合格", "qualified", "#4CAF50"},
    {"不合格", "unqualified", "#FF9800"},
    {"已售出", "sold", "#F44336"},
}};

// A field's whole number; an empty or unfinished field counts as 0.
long long field_number(const QLineEdit* edit) {
    bool ok = false;
    const long long value = edit->text().trimmed().toLongLong(&ok, 10);
    return ok && value >= 0 ? value : 0;
}

QLineEdit* number_edit(const QString& text, int top, const QString& placeholder) {
    auto* edit = new QLineEdit(text);
    edit->setFixedSize(120, 33);
    edit->setValidator(new QIntValidator(top == 999 ? 1 : 0, top, edit));
    edit->setPlaceholderText(placeholder);
    return edit;
}

// One qualified relic: its time, then "• {text}" per affix, green for a
// positive affix and red for a negative one.
QWidget* qualified_relic_card(const RelicRecord& record) {
    QVBoxLayout* layout = nullptr;
    CardWidget* card = make_card(layout, 8, 6, 4);
    QLabel* time = make_label(display_record_time(record.timestamp), 8, false,
                              QStringLiteral("Segoe UI"));
    time->setStyleSheet(QStringLiteral("color: gray;"));
    layout->addWidget(time);
    for (const AffixRecord& affix : record.affixes) {
        QLabel* line = make_label(QStringLiteral("• %1").arg(QString::fromStdString(affix.text)),
                                  9, false, QStringLiteral("Segoe UI"));
        line->setWordWrap(true);
        line->setStyleSheet(
            QStringLiteral("color: %1;").arg(affix.is_positive ? "#4CAF50" : "#F44336"));
        layout->addWidget(line);
    }
    return card;
}

}  // namespace

PageShop::PageShop(LogManager* log_manager, PresetManager* preset_manager,
                   platform::Desktop* desktop, QWidget* parent)
    : RunPage(log_manager, preset_manager, desktop, parent),
      records_file_(SHOP_QUALIFIED_RELICS_FILE, "合格遗物"),
      qualified_relics_(records_file_.load()) {
    setObjectName("PageShop");
    QWidget* toolbar = _build_toolbar();
    _build(QStringLiteral("商店筛选"), toolbar,
           new PresetPanel(*presets_, current_mode_, PresetPanelOptions::shop()),
           make_log_tabs(log_manager_, log_view_, _build_dashboard()));
    _apply_stop_fields();
    connect(mode_combo_, &QComboBox::currentIndexChanged, this, [this] {
        current_mode_ = _mode();
        preset_panel_->set_mode(current_mode_);
    });
    for (const RelicRecord& record : qualified_relics_)
        _add_card(record);
    if (!records_file_.notice().empty())
        _log(QString::fromStdString(records_file_.notice()), QStringLiteral("WARNING"));
    save_timer_ = new QTimer(this);
    save_timer_->setSingleShot(true);
    save_timer_->setInterval(RECORD_SAVE_DELAY_MS);
    connect(save_timer_, &QTimer::timeout, this, &PageShop::_save_records);
}

PageShop::~PageShop() {
    // A run still going when the window closes is stopped and waited for: it
    // uses the automation object, which goes with the page.
    if (shop_thread_) {
        shop_automation_->stop();
        shop_thread_->wait();
    }
    if (records_unsaved_)
        _save_records();
}

void PageShop::_save_records() {
    save_timer_->stop();
    records_unsaved_ = !records_file_.save(qualified_relics_);
    if (!records_file_.notice().empty())
        _log(QString::fromStdString(records_file_.notice()), QStringLiteral("WARNING"));
}

QWidget* PageShop::_build_toolbar() {
    QWidget* bar = nullptr;
    QHBoxLayout* row = make_toolbar(bar);
    mode_combo_ = add_combo(row, QStringLiteral("模式:"), {QStringLiteral("普通"), QStringLiteral("深夜")});
    version_combo_ = add_combo(row, QStringLiteral("版本:"),
                               {QStringLiteral("新版"), QStringLiteral("旧版")}, 10);

    row->addSpacing(10);
    currency_label_ = new QLabel(QStringLiteral("停止暗痕:"));
    row->addWidget(currency_label_);
    currency_edit_ = number_edit(QStringLiteral("5000"), 2147483647, QStringLiteral("输入暗痕数量"));
    row->addWidget(currency_edit_);
    target_label_ = new QLabel(QStringLiteral("停止合格遗物数量:"));
    row->addWidget(target_label_);
    target_edit_ = number_edit(QStringLiteral("1"), 999, QStringLiteral("合格遗物数"));
    row->addWidget(target_edit_);
    target_label_->setVisible(false);
    target_edit_->setVisible(false);
    add_run_buttons(row, start_button_, stop_button_);
    add_calibrate_button(row, start_button_, this, [this] { _open_calibration(); });
    connect(start_button_, &QPushButton::clicked, this, &PageShop::start_shopping);
    connect(stop_button_, &QPushButton::clicked, this, &PageShop::stop_shopping);
    return bar;
}

QWidget* PageShop::_build_dashboard() {
    records_ = new RelicRecordsBox(QStringLiteral("合格遗物词条"));
    connect(records_, &RelicRecordsBox::clear_pressed, this, &PageShop::clear_records);
    dashboard_ = new RunDashboard(COUNTERS, records_);
    reroll_hint_ = dashboard_->add_note(
        QStringLiteral("存档恢复模式：每次恢复存档后，已购买、不合格、已售出重新计数；"
                       "合格累计整次运行，包括恢复存档前找到的遗物。"));
    return dashboard_;
}

void PageShop::_apply_stop_fields() {
    const bool by_target = settings_.sl_mode_enabled;
    target_label_->setVisible(by_target);
    target_edit_->setVisible(by_target);
    currency_label_->setVisible(!by_target);
    currency_edit_->setVisible(!by_target);
    reroll_hint_->setVisible(by_target);
}

QLabel* PageShop::stat_label(const std::string& key) const {
    return dashboard_->stat_label(key);
}

std::vector<QWidget*> PageShop::relic_cards() const {
    return records_->cards();
}

bool PageShop::is_running() const {
    return shop_thread_ != nullptr;
}

RelicMode PageShop::_mode() const {
    return mode_combo_->currentIndex() == 1 ? RelicMode::DEEPNIGHT : RelicMode::NORMAL;
}

std::string PageShop::_version() const {
    return version_combo_->currentIndex() == 1 ? "old" : "new";
}

void PageShop::set_ocr_engine(OCREngine* engine) {
    ocr_engine_ = engine;
    start_button_->setEnabled(!is_running());
    start_button_->setText(QStringLiteral("开始购买"));
}

void PageShop::update_settings(const Settings& settings) {
    settings_ = settings;
    _apply_stop_fields();
}

void PageShop::start_shopping() {
    if (is_running()) {
        InfoBar::warning(QStringLiteral("提示"), QStringLiteral("购买正在进行中"), this);
        return;
    }
    if (!ocr_engine_) {
        InfoBar::error(QStringLiteral("错误"), QStringLiteral("OCR 引擎未加载，请稍后再试"), this);
        return;
    }
    if (!shop_automation_)
        shop_automation_ = std::make_unique<ShopAutomation>(*presets_, ocr_engine_, settings_,
                                                            *desktop_);
    _apply_capture_setting();
    ShopRunOptions options;
    options.mode = _mode();
    options.version = _version();
    options.stop_currency = field_number(currency_edit_);
    options.require_double = SettingsStore::user().load().settings.shop_require_double_valid;
    options.sl_mode_enabled = settings_.sl_mode_enabled;
    options.sl_qualified_target = settings_.sl_mode_enabled ? field_number(target_edit_) : 0;
    if (shop_would_sell_everything(*presets_, options.mode) && !_confirm_selling_everything())
        return;
    std::unique_ptr<SaveManager> save_store;
    if (options.save_load()) {
        Result<RerollBackup> reroll = prepare_reroll_backup(settings_.steam_path);
        if (!reroll) {
            InfoBar::error(QStringLiteral("错误"), QString::fromStdString(reroll.error()), this);
            return;
        }
        save_store = std::move(reroll->store);
        options.steam_id = reroll->steam_id;
        options.backup_path = reroll->backup_path;
    }

    _clear_logs();
    stats_ = ShopStats();
    _show_stats();
    qualified_relics_.clear();
    records_->clear_cards();

    // The thread arms the run as it is made, before the stop key can fire.
    shop_thread_ = new ShopThread(*shop_automation_, options, std::move(save_store), this);
    connect(shop_thread_, &ShopThread::log_signal, this, &PageShop::_show_run_line);
    connect(shop_thread_, &ShopThread::stats_signal, this, &PageShop::_on_stats);
    connect(shop_thread_, &ShopThread::qualified_relic_signal, this, &PageShop::_on_relic);
    connect(shop_thread_, &ShopThread::finished_signal, this, &PageShop::_on_finished);
    connect(shop_thread_, &ShopThread::progress_signal, this, [this](const RunProgress& progress) {
        if (!sl_target_)
            status_strip_->set_progress(QStringLiteral("遗物"), progress.done, 0);
        status_strip_->set_paused(progress.paused);
    });
    // In save-load mode the goal is the number of wanted relics.
    sl_target_ = options.save_load() ? int(options.sl_qualified_target) : 0;
    status_strip_->run_started();
    if (sl_target_)
        status_strip_->set_progress(QStringLiteral("合格遗物"), 0, sl_target_);
    _hold_stop_key([this] { stop_shopping(); });
    shop_thread_->start();
    start_button_->setEnabled(false);
    stop_button_->setEnabled(true);
    _log(options.save_load()
             ? QStringLiteral("开始购买遗物（目标: %1个合格遗物）...").arg(options.sl_qualified_target)
             : QStringLiteral("开始购买遗物..."),
         QStringLiteral("INFO"));
}

void PageShop::_open_calibration() {
    if (!ocr_engine_) {
        InfoBar::error(QStringLiteral("错误"), QStringLiteral("OCR 引擎未加载，请稍后再试"), this);
        return;
    }
    if (is_running()) {
        InfoBar::warning(QStringLiteral("提示"), QStringLiteral("购买正在进行中"), this);
        return;
    }
    IconCalibrationDialog dialog({CalibratedIcon::RELIC_GOODS}, *desktop_,
                                 ocr_text_reader(ocr_engine_),
                                 SettingsStore::user().load().settings.brightness_threshold, this);
    dialog.exec();
}

void PageShop::stop_shopping() {
    if (!shop_automation_)
        return;
    shop_automation_->stop();
    status_strip_->stop_requested();
    _log(QStringLiteral("正在停止购买..."), QStringLiteral("WARNING"));
}

void PageShop::clear_records() {
    if (!_confirm(QStringLiteral("确认清空"), QStringLiteral("确定要清空所有合格遗物记录吗？")))
        return;
    qualified_relics_.clear();
    _save_records();
    records_->clear_cards();
    InfoBar::success(QStringLiteral("清空成功"), QStringLiteral("合格遗物记录已清空"), this);
}

void PageShop::_show_stats() {
    dashboard_->show_values(
        std::array{stats_.total_purchased, stats_.qualified, stats_.unqualified, stats_.sold});
}

// Newest first: each card goes to the top.
void PageShop::_add_card(const RelicRecord& record) {
    records_->add_card(qualified_relic_card(record), RelicRecordsBox::Place::TOP);
}

void PageShop::_on_stats(const ShopStats& stats) {
    stats_ = stats;
    _show_stats();
    status_strip_->set_counters(QStringLiteral("已购买 %1 · 合格 %2 · 不合格 %3 · 已售出 %4")
                                    .arg(stats.total_purchased)
                                    .arg(stats.qualified)
                                    .arg(stats.unqualified)
                                    .arg(stats.sold));
    if (sl_target_)
        status_strip_->set_progress(QStringLiteral("合格遗物"), stats.qualified, sl_target_);
}

void PageShop::_on_relic(const RelicRecord& relic) {
    RelicRecord record = relic;
    record.timestamp = current_record_timestamp();
    qualified_relics_.push_back(record);
    records_unsaved_ = true;
    if (!save_timer_->isActive())
        save_timer_->start();
    _add_card(record);
}

void PageShop::_on_finished() {
    _release_stop_key();
    RunOutcome outcome;
    if (shop_thread_) {
        shop_thread_->wait();
        outcome = shop_thread_->outcome();
        shop_thread_->deleteLater();
        shop_thread_ = nullptr;
    }
    if (records_unsaved_)
        _save_records();
    start_button_->setEnabled(true);
    stop_button_->setEnabled(false);
    status_strip_->run_ended(outcome);
    _log_outcome(outcome, QStringLiteral("购买已完成"), QStringLiteral("购买已停止"),
                 QStringLiteral("购买失败"));
    emit run_finished();
}

}  // namespace tessera
