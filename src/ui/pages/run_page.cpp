#include "ui/pages/run_page.h"

#include "core/preset_manager/preset_manager.h"
#include "core/run/sell_guard.h"
#include "core/run/stop_key_hold.h"
#include "platform/log.h"
#include "ui/components/log_manager.h"
#include "ui/components/logger_widget.h"
#include "ui/components/preset_panel.h"
#include "ui/components/run_status_strip.h"
#include "ui/pages/page_scaffold.h"
#include "ui/widgets/message_box.h"

namespace tessera {

RunPage::RunPage(LogManager* log_manager, PresetManager* preset_manager,
                 platform::Desktop* desktop, QWidget* parent)
    : QWidget(parent),
      log_manager_(log_manager),
      own_presets_(preset_manager ? nullptr : std::make_unique<PresetManager>()),
      presets_(preset_manager ? preset_manager : own_presets_.get()),
      own_desktop_(desktop ? nullptr : platform::create_native_desktop()),
      desktop_(desktop ? desktop : own_desktop_.get()),
      settings_(SettingsStore::user().load().settings),
      stop_key_(platform::create_native_stop_key()) {}

RunPage::~RunPage() {
    stop_key_->stop();
}

void RunPage::refresh_presets_ui() {
    preset_panel_->refresh();
}

void RunPage::_build(const QString& title, QWidget* toolbar, PresetPanel* preset_panel,
                     QWidget* right_panel) {
    preset_panel_ = preset_panel;
    preset_panel_->set_info_bar_host(this);
    status_strip_ = new RunStatusStrip;
    make_automation_page(this, title, toolbar, status_strip_, preset_panel_, right_panel);
    connect(preset_panel_, &PresetPanel::presets_modified, this, &RunPage::presets_modified);
}

void RunPage::_log(const QString& message, const QString& level) {
    platform::log_file_line(
        platform::parse_log_level(level.toStdString()).value_or(platform::LogLevel::Info),
        message.toStdString());
    _show_run_line(message, level);
}

void RunPage::_show_run_line(const QString& message, const QString& level) {
    if (log_manager_) {
        log_manager_->log(message, level);
    } else {
        log_view_->log(message, level);
    }
}

void RunPage::_clear_logs() {
    log_view_->clear_log();
    if (log_manager_)
        log_manager_->clear_all();
}

void RunPage::_hold_stop_key(std::function<void()> stop) {
    announce_stop_key(
        *stop_key_, settings_.stop_key,
        [this, stop = std::move(stop)] {
            QMetaObject::invokeMethod(this, stop, Qt::QueuedConnection);
        },
        [this](const std::string& message, LogLevel level) {
            _log(QString::fromStdString(message), log_level_text(level));
        });
}

void RunPage::_apply_capture_setting() {
    desktop_->set_capture_method(SettingsStore::user().load().settings.capture());
}

bool RunPage::_confirm(const QString& title, const QString& text) {
    return confirm(title, text, this);
}

bool RunPage::_confirm_risky(const QString& title, const QString& text) {
    return confirm_risky(title, text, this);
}

bool RunPage::_confirm_selling_everything() {
    return _confirm_risky(QStringLiteral("没有预设词条"),
                    QString::fromUtf8(SELL_EVERYTHING_WARNING) + QStringLiteral("。确定要继续吗？"));
}

void RunPage::_log_outcome(const RunOutcome& outcome, const QString& finished,
                           const QString& stopped, const QString& failed) {
    if (outcome.failed()) {
        _log(failed + QStringLiteral(": ") + QString::fromStdString(outcome.reason),
             QStringLiteral("ERROR"));
    } else if (outcome.stopped()) {
        _log(stopped, QStringLiteral("WARNING"));
    } else {
        _log(finished, QStringLiteral("SUCCESS"));
    }
}

}  // namespace tessera
