#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "core/settings/settings.h"
#include "platform/desktop.h"
#include "platform/stop_key.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessera {

class CleaningThread;
class ComboBox;
class LogManager;
class LoggerWidget;
class OCREngine;
class PresetManager;
class PresetPanel;
class RelicDetector;
class RelicRecordsGroup;
class RepoCleaner;
struct RelicRecord;

// The "仓库清理" page: relic mode, cleaning mode and count, start and stop of
// a cleaning run on its own thread, the preset panel, the log and the
// dashboard with the run's statistics and relic records.
class RepoPage : public QWidget {
    Q_OBJECT
  public:
    // Without a log hub the page logs into its own view only; without a
    // preset store or a desktop it makes its own.
    explicit RepoPage(LogManager* log_manager = nullptr, PresetManager* preset_manager = nullptr,
                      platform::Desktop* desktop = nullptr, QWidget* parent = nullptr);
    ~RepoPage() override;

    void set_ocr_engine(OCREngine* engine);
    void refresh_presets_ui();

    QPushButton* start_button() const { return start_button_; }
    QPushButton* stop_button() const { return stop_button_; }
    ComboBox* mode_combo() const { return mode_combo_; }
    ComboBox* cleaning_combo() const { return cleaning_combo_; }
    QLineEdit* count_edit() const { return count_edit_; }
    QCheckBox* auto_detect_box() const { return auto_detect_box_; }
    LoggerWidget* log_view() const { return log_view_; }
    RelicRecordsGroup* records_group() const { return records_; }
    PresetPanel* preset_panel() const { return preset_panel_; }
    // The value card of a statistic ("total_detected", "qualified", ...).
    QLabel* stat_label(const std::string& key) const;
    bool is_running() const;

  signals:
    void presets_modified();
    // A run has ended and its statistics and records are shown.
    void run_finished();

  public slots:
    void start_cleaning();
    void stop_cleaning();

  private:
    QWidget* _build_toolbar();
    QWidget* _build_right_panel();
    QWidget* _build_dashboard();
    std::string _mode() const;
    std::string _cleaning_mode() const;
    int _max_relics() const;
    void _log(const QString& message, const QString& level);
    void _on_relic(const RelicRecord& relic);
    void _on_finished();
    void _update_stop_key_hint();
    void _open_calibration();

    LogManager* log_manager_;
    std::unique_ptr<PresetManager> own_presets_;
    PresetManager* presets_;
    std::unique_ptr<platform::Desktop> own_desktop_;
    platform::Desktop* desktop_;
    std::unique_ptr<platform::StopKey> stop_key_;

    OCREngine* ocr_engine_ = nullptr;
    std::unique_ptr<RelicDetector> detector_;
    std::unique_ptr<RepoCleaner> cleaner_;
    QPointer<CleaningThread> thread_;
    Settings settings_;
    bool manual_stop_ = false;
    std::string run_cleaning_mode_;

    ComboBox* mode_combo_ = nullptr;
    ComboBox* cleaning_combo_ = nullptr;
    QLineEdit* count_edit_ = nullptr;
    QCheckBox* auto_detect_box_ = nullptr;
    QPushButton* start_button_ = nullptr;
    QPushButton* stop_button_ = nullptr;
    PresetPanel* preset_panel_ = nullptr;
    LoggerWidget* log_view_ = nullptr;
    RelicRecordsGroup* records_ = nullptr;
    std::array<QLabel*, 4> stat_values_{};
};

}  // namespace tessera
