#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/preset_manager/relic_mode.h"
#include "core/repo_cleaner/cleaning_action.h"
#include "core/repo_cleaner/cleaning_preview.h"
#include "ui/pages/run_page.h"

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
class RunDashboard;
struct RelicRecord;

// The "仓库清理" page: relic mode, cleaning mode and count, start and stop of
// a cleaning run on its own thread, the preset panel, the log and the
// dashboard with the run's statistics and relic records.
class RepoPage : public RunPage {
    Q_OBJECT
  public:
    explicit RepoPage(LogManager* log_manager = nullptr, PresetManager* preset_manager = nullptr,
                      platform::Desktop* desktop = nullptr, QWidget* parent = nullptr);
    ~RepoPage() override;

    void set_ocr_engine(OCREngine* engine);

    ComboBox* mode_combo() const { return mode_combo_; }
    ComboBox* cleaning_combo() const { return cleaning_combo_; }
    QLineEdit* count_edit() const { return count_edit_; }
    QCheckBox* auto_detect_box() const { return auto_detect_box_; }
    QPushButton* preview_button() const { return preview_button_; }
    RelicRecordsGroup* records_group() const { return records_; }
    // The value card of a statistic ("total_detected", "qualified", ...).
    QLabel* stat_label(const std::string& key) const;
    bool is_running() const;

  public slots:
    void start_cleaning();
    // The same walk, pressing nothing but "right"; its list opens when it is
    // done, and the run started from there keeps the relics unticked in it.
    void preview_cleaning();
    void stop_cleaning();

  protected:
    // Shows the preview's list; the relics to keep when the player starts
    // the run from it, absent when the list was closed. Apart so that tests
    // can answer it.
    virtual std::optional<std::vector<KeptRelic>> _review_preview(
        std::vector<PreviewEntry> entries);

  private:
    void _start_run(CleaningPlan plan);
    QWidget* _build_toolbar();
    QWidget* _build_right_panel();
    QWidget* _build_dashboard();
    RelicMode _mode() const;
    CleaningAction _cleaning_action() const;
    int _max_relics() const;
    void _on_relic(const RelicRecord& relic);
    void _on_finished();
    void _update_stop_key_hint();
    void _open_calibration();

    std::unique_ptr<RelicDetector> detector_;
    std::unique_ptr<RepoCleaner> cleaner_;
    QPointer<CleaningThread> thread_;
    bool manual_stop_ = false;
    CleaningAction run_action_ = CleaningAction::SELL;
    bool run_is_preview_ = false;

    ComboBox* mode_combo_ = nullptr;
    ComboBox* cleaning_combo_ = nullptr;
    QLineEdit* count_edit_ = nullptr;
    QCheckBox* auto_detect_box_ = nullptr;
    QPushButton* preview_button_ = nullptr;
    RelicRecordsGroup* records_ = nullptr;
    RunDashboard* dashboard_ = nullptr;
};

}  // namespace tessera
