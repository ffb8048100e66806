#include "ui/pages/page_repo.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_detector/relic_detector.h"
#include "core/repo_cleaner/repo_cleaner.h"
#include "core/run/sell_guard.h"
#include "ui/components/logger_widget.h"
#include "ui/components/preset_panel.h"
#include "ui/components/relic_records_group.h"
#include "ui/components/run_dashboard.h"
#include "ui/components/run_status_strip.h"
#include "ui/components/unknown_affixes_panel.h"
#include "ui/dialogs/icon_calibration_dialog.h"
#include "ui/dialogs/preview_dialog.h"
#include "ui/pages/cleaning_thread.h"
#include "ui/pages/page_scaffold.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_widget.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/info_bar.h"

namespace tessera {
namespace {

constexpr std::array<DashboardCounter, 4> COUNTERS = {{
    {"总检测", "total_detected", "#2196F3"},
    {"合格", "qualified", "#4CAF50"},
    {"不合格", "unqualified", "#FF9800"},
    {"跳过", "skipped", "#9E9E9E"},
}};

}  // namespace

RepoPage::RepoPage(LogManager* log_manager, PresetManager* preset_manager,
                   platform::Desktop* desktop, QWidget* parent)
    : RunPage(log_manager, preset_manager, desktop, parent) {
    setObjectName("RepoPage");
    QWidget* toolbar = _build_toolbar();
    _build(QStringLiteral("仓库清理"), toolbar, new PresetPanel(*presets_, _mode()),
           _build_right_panel());
    connect(mode_combo_, &QComboBox::currentIndexChanged, this,
            [this] { preset_panel_->set_mode(_mode()); });
    connect(cleaning_combo_, &QComboBox::currentIndexChanged, this,
            [this] { records_->set_cleaning_action(_cleaning_action()); });
    _update_stop_key_hint();
    for (const std::string& notice : records_->notices())
        _log(QString::fromStdString(notice), QStringLiteral("WARNING"));
}

RepoPage::~RepoPage() {
    // A run still going when the window closes is stopped and waited for: it
    // uses the cleaner, which goes with the page.
    if (thread_) {
        cleaner_->stop_cleaning();
        thread_->wait();
    }
}

QWidget* RepoPage::_build_toolbar() {
    QWidget* bar = nullptr;
    QHBoxLayout* row = make_toolbar(bar);
    mode_combo_ =
        add_combo(row, QStringLiteral("模式:"), {QStringLiteral("普通"), QStringLiteral("深夜")});
    cleaning_combo_ = add_combo(row, QStringLiteral("清理:"),
                                {QStringLiteral("售出"), QStringLiteral("收藏")}, 10);

    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("数量:")));
    // The box comes first: the field it shows and hides is after it, so the
    // box stays where it was clicked.
    auto_detect_box_ = new QCheckBox(QStringLiteral("自动检测"));
    auto_detect_box_->setChecked(true);
    row->addWidget(auto_detect_box_);
    count_edit_ = new QLineEdit(QStringLiteral("100"));
    count_edit_->setFixedSize(100, 33);
    count_edit_->setValidator(new QIntValidator(1, 2000, count_edit_));
    count_edit_->setPlaceholderText(QStringLiteral("1-2000"));
    count_edit_->setVisible(false);
    row->addWidget(count_edit_);
    connect(auto_detect_box_, &QCheckBox::toggled, count_edit_,
            [this](bool ticked) { count_edit_->setVisible(!ticked); });
    add_run_buttons(row, start_button_, stop_button_);
    preview_button_ = new PushButton(QStringLiteral("预览"));
    preview_button_->setToolTip(
        QStringLiteral("按清理的方式读取并判断每个遗物，只按右方向键，不售出也不收藏"));
    preview_button_->setEnabled(false);
    add_calibrate_button(row, start_button_, this, [this] { _open_calibration(); });
    row->insertWidget(row->indexOf(start_button_), preview_button_);
    connect(start_button_, &QPushButton::clicked, this, &RepoPage::start_cleaning);
    connect(preview_button_, &QPushButton::clicked, this, &RepoPage::preview_cleaning);
    connect(stop_button_, &QPushButton::clicked, this, &RepoPage::stop_cleaning);
    return bar;
}

QWidget* RepoPage::_build_right_panel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QTabWidget* tabs = make_log_tabs(log_manager_, log_view_, _build_dashboard());
    // Beside the run's log: the lines a run could not place are reviewed here.
    tabs->addTab(new UnknownAffixesPanel, QStringLiteral("未知词条"));
    layout->addWidget(tabs);
    return panel;
}

QWidget* RepoPage::_build_dashboard() {
    records_ = new RelicRecordsGroup;
    dashboard_ = new RunDashboard(COUNTERS, records_);
    return dashboard_;
}

QLabel* RepoPage::stat_label(const std::string& key) const {
    return dashboard_->stat_label(key);
}

bool RepoPage::is_running() const {
    return thread_ != nullptr;
}

RelicMode RepoPage::_mode() const {
    return mode_combo_->currentIndex() == 1 ? RelicMode::DEEPNIGHT : RelicMode::NORMAL;
}

CleaningAction RepoPage::_cleaning_action() const {
    return cleaning_combo_->currentIndex() == 1 ? CleaningAction::FAVORITE : CleaningAction::SELL;
}

// A field the validator lets stand but that is no plain number (an
// intermediate text) counts as empty: the run gets 100.
int RepoPage::_max_relics() const {
    if (auto_detect_box_->isChecked())
        return 0;
    bool ok = false;
    const int value = count_edit_->text().trimmed().toInt(&ok, 10);
    return ok && value >= 0 ? value : 100;
}

void RepoPage::set_ocr_engine(OCREngine* engine) {
    ocr_engine_ = engine;
    if (!detector_)
        detector_ = std::make_unique<RelicDetector>();
    if (!cleaner_) {
        cleaner_ = std::make_unique<RepoCleaner>(*presets_, engine, *detector_, *desktop_);
    } else {
        cleaner_->set_ocr_engine(engine);
    }
    start_button_->setEnabled(!thread_);
    preview_button_->setEnabled(!thread_);
    start_button_->setText(QStringLiteral("开始清理"));
    _log(QStringLiteral("OCR 引擎异步加载完成"), QStringLiteral("SUCCESS"));
}

void RepoPage::_update_stop_key_hint() {
    start_button_->setToolTip(QStringLiteral("运行中按 %1 可随时停止（游戏窗口在前台时同样有效）")
                                  .arg(QString::fromStdString(settings_.stop_key)));
}

void RepoPage::start_cleaning() {
    _start_run({});
}

void RepoPage::preview_cleaning() {
    _start_run({true, {}});
}

void RepoPage::_start_run(CleaningPlan plan) {
    if (!cleaner_ || thread_)
        return;
    const RelicMode mode = _mode();
    run_action_ = _cleaning_action();
    const int max_relics = _max_relics();
    if (!plan.preview && cleaning_would_sell_everything(*presets_, mode, run_action_) &&
        !_confirm_selling_everything())
        return;
    run_is_preview_ = plan.preview;
    settings_ = SettingsStore::user().load().settings;
    detector_->set_brightness_threshold(settings_.brightness_threshold);
    _apply_capture_setting();
    _update_stop_key_hint();

    _clear_logs();
    // A preview changes nothing, so the records of the last run stay in view.
    if (plan.preview) {
        _log(QStringLiteral("开始预览（只读取和判断，不售出也不收藏）..."), QStringLiteral("INFO"));
    } else {
        _log(QStringLiteral("开始清理..."), QStringLiteral("INFO"));
        records_->clear_records();
    }

    manual_stop_ = false;
    start_button_->setEnabled(false);
    preview_button_->setEnabled(false);
    stop_button_->setEnabled(true);
    // The thread arms the run as it is made, before the stop key can fire.
    thread_ = new CleaningThread(*cleaner_, mode, run_action_, max_relics,
                                 settings_.allow_operate_favorited, settings_.require_double_valid,
                                 std::move(plan), this);
    _hold_stop_key([this] { stop_cleaning(); });
    connect(thread_, &CleaningThread::log_signal, this, &RepoPage::_show_run_line);
    connect(thread_, &CleaningThread::qualified_relic_signal, this, &RepoPage::_on_relic);
    connect(thread_, &CleaningThread::finished_signal, this, &RepoPage::_on_finished);
    connect(thread_, &CleaningThread::progress_signal, this, [this](const RunProgress& progress) {
        status_strip_->set_progress(QStringLiteral("遗物"), progress.done, progress.total);
        status_strip_->set_paused(progress.paused);
    });
    connect(thread_, &CleaningThread::stats_signal, this, [this](const CleaningStats& stats) {
        status_strip_->set_counters(QStringLiteral("合格 %1 · 不合格 %2 · 跳过 %3")
                                        .arg(stats.qualified)
                                        .arg(stats.unqualified)
                                        .arg(stats.skipped));
    });
    status_strip_->run_started();
    thread_->start();
}

// Every press stops: the run ends at its next look whichever press it sees.
void RepoPage::stop_cleaning() {
    if (!thread_)
        return;
    cleaner_->stop_cleaning();
    status_strip_->stop_requested();
    if (!manual_stop_)
        _log(QStringLiteral("正在停止清理..."), QStringLiteral("WARNING"));
    manual_stop_ = true;
}

void RepoPage::_open_calibration() {
    if (!ocr_engine_) {
        InfoBar::error(QStringLiteral("错误"), QStringLiteral("OCR 引擎未加载，请稍后再试"), this);
        return;
    }
    if (is_running()) {
        InfoBar::warning(QStringLiteral("提示"), QStringLiteral("清理进行中，请在清理结束后校准"),
                         this);
        return;
    }
    IconCalibrationDialog dialog({CalibratedIcon::CUP, CalibratedIcon::BOOKMARK}, *desktop_,
                                 ocr_text_reader(ocr_engine_),
                                 SettingsStore::user().load().settings.brightness_threshold, this);
    dialog.exec();
}

// Filed under the cleaning mode the run was started with: a selector changed
// mid-run must not put sold relics into the favourites file.
void RepoPage::_on_relic(const RelicRecord& relic) {
    records_->add_relic(run_action_, relic);
}

void RepoPage::_on_finished() {
    _release_stop_key();
    RunOutcome outcome;
    if (thread_) {
        thread_->wait();
        outcome = thread_->outcome();
        thread_->deleteLater();
        thread_ = nullptr;
    }
    start_button_->setEnabled(true);
    preview_button_->setEnabled(true);
    stop_button_->setEnabled(false);
    manual_stop_ = false;
    status_strip_->run_ended(outcome);
    const CleaningStats& stats = cleaner_->stats();
    dashboard_->show_values(
        std::array{stats.total_detected, stats.qualified, stats.unqualified, stats.skipped});
    if (run_is_preview_) {
        _log_outcome(outcome, QStringLiteral("预览已完成"), QStringLiteral("预览已停止"),
                     QStringLiteral("预览失败"));
        emit run_finished();
        // Only a whole list is worth starting from: a stopped preview missed relics.
        if (outcome.finished()) {
            if (const auto kept = _review_preview(cleaner_->preview()))
                _start_run({false, *kept});
        }
        return;
    }
    _log_outcome(outcome, QStringLiteral("清理已完成"), QStringLiteral("清理已停止"),
                 QStringLiteral("清理失败"));
    records_->save_records(run_action_);
    for (const std::string& notice : records_->notices())
        _log(QString::fromStdString(notice), QStringLiteral("WARNING"));
    emit run_finished();
}

std::optional<std::vector<KeptRelic>> RepoPage::_review_preview(std::vector<PreviewEntry> entries) {
    PreviewDialog dialog(std::move(entries), run_action_, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return kept_relics(dialog.entries());
}

}  // namespace tessera
