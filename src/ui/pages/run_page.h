#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/run/run_outcome.h"
#include "core/settings/settings.h"
#include "platform/desktop.h"
#include "platform/stop_key.h"

class QPushButton;

namespace tessera {

class LogManager;
class LoggerWidget;
class OCREngine;
class PresetManager;
class PresetPanel;
class RunStatusStrip;

// What the two pages that start runs share: the preset store and desktop
// they were given (or their own), the stop key, the settings record, the
// start and stop buttons, the preset panel and the log, which goes to the
// log hub when there is one and to the page's own view otherwise.
class RunPage : public QWidget {
    Q_OBJECT
  public:
    ~RunPage() override;

    void refresh_presets_ui();

    QPushButton* start_button() const { return start_button_; }
    QPushButton* stop_button() const { return stop_button_; }
    LoggerWidget* log_view() const { return log_view_; }
    PresetPanel* preset_panel() const { return preset_panel_; }
    RunStatusStrip* status_strip() const { return status_strip_; }

  signals:
    void presets_modified();
    // A run has ended and its results are shown.
    void run_finished();

  protected:
    // Without a log hub the page logs into its own view only; without a
    // preset store or a desktop it makes its own.
    RunPage(LogManager* log_manager, PresetManager* preset_manager, platform::Desktop* desktop,
            QWidget* parent);

    // Lays the page out around its toolbar, the preset panel and the right
    // panel, and passes the panel's changes on.
    void _build(const QString& title, QWidget* toolbar, PresetPanel* preset_panel,
                QWidget* right_panel);
    // A line of the page's own: shown, and kept in the log file.
    void _log(const QString& message, const QString& level);
    // A line of the run's thread: shown only, the run has filed it itself.
    void _show_run_line(const QString& message, const QString& level);
    // A run starts afresh: this page's view and, with a hub, every view
    // subscribed to it are cleared.
    void _clear_logs();
    // Holds the stop key for the run under way (saying so in the log); the
    // key calls `stop` on the interface thread.
    void _hold_stop_key(std::function<void()> stop);
    void _release_stop_key() { stop_key_->stop(); }
    // The "截图方式" setting as the settings file holds it now, for the run
    // about to start: its game session chooses the capture by it.
    void _apply_capture_setting();
    // The modal confirmations, apart so that tests can play the user; the
    // risky one answers "no" by default.
    virtual bool _confirm(const QString& title, const QString& text);
    virtual bool _confirm_risky(const QString& title, const QString& text);
    // Before a run that no preset protects: true when the player, asked with
    // the default answer "no", still wants it.
    bool _confirm_selling_everything();
    // The page's closing line for a run that ended this way.
    void _log_outcome(const RunOutcome& outcome, const QString& finished, const QString& stopped,
                      const QString& failed);

    LogManager* log_manager_;
    std::unique_ptr<PresetManager> own_presets_;
    PresetManager* presets_;
    std::unique_ptr<platform::Desktop> own_desktop_;
    platform::Desktop* desktop_;
    Settings settings_;
    OCREngine* ocr_engine_ = nullptr;

    QPushButton* start_button_ = nullptr;
    QPushButton* stop_button_ = nullptr;
    PresetPanel* preset_panel_ = nullptr;
    LoggerWidget* log_view_ = nullptr;
    RunStatusStrip* status_strip_ = nullptr;

  private:
    std::unique_ptr<platform::StopKey> stop_key_;
};

}  // namespace tessera
