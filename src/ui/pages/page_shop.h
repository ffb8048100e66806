#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/preset_manager/relic_mode.h"
#include "core/relic_records/relic_record_file.h"
#include "core/settings/settings.h"
#include "core/shop_automation/shop_automation.h"
#include "ui/pages/run_page.h"

class QLabel;
class QTimer;
class QLineEdit;
class QPushButton;

namespace tessera {

class ComboBox;
class LogManager;
class LoggerWidget;
class OCREngine;
class PresetManager;
class PresetPanel;
class RelicRecordsBox;
class RunDashboard;
class ShopThread;

// The "商店筛选" page: relic mode, goods version and stop condition, start and
// stop of a shop run on its own thread, the preset panel, the log and the
// dashboard with the run's counters and the qualified relics, which are kept
// in their record file across restarts.
class PageShop : public RunPage {
    Q_OBJECT
  public:
    explicit PageShop(LogManager* log_manager = nullptr, PresetManager* preset_manager = nullptr,
                      platform::Desktop* desktop = nullptr, QWidget* parent = nullptr);
    ~PageShop() override;

    void set_ocr_engine(OCREngine* engine);

    const Settings& settings() const { return settings_; }
    const ShopStats& stats() const { return stats_; }
    const std::vector<RelicRecord>& qualified_relics() const { return qualified_relics_; }
    ShopAutomation* shop_automation() const { return shop_automation_.get(); }
    bool is_running() const;

    ComboBox* mode_combo() const { return mode_combo_; }
    ComboBox* version_combo() const { return version_combo_; }
    QLineEdit* currency_edit() const { return currency_edit_; }
    QLineEdit* target_edit() const { return target_edit_; }
    QLabel* currency_label() const { return currency_label_; }
    QLabel* target_label() const { return target_label_; }
    // The value label of a counter ("total_purchased", "qualified", ...).
    QLabel* stat_label(const std::string& key) const;
    // The qualified relic cards, newest first.
    std::vector<QWidget*> relic_cards() const;
    // Relics that arrived but are not in the file yet.
    bool records_unsaved() const { return records_unsaved_; }

  public slots:
    void update_settings(const tessera::Settings& settings);
    void start_shopping();
    void stop_shopping();
    void clear_records();

  private:
    QWidget* _build_toolbar();
    QWidget* _build_dashboard();
    void _apply_stop_fields();
    void _open_calibration();
    RelicMode _mode() const;
    std::string _version() const;
    void _show_stats();
    void _add_card(const RelicRecord& record);
    void _on_stats(const ShopStats& stats);
    void _on_relic(const RelicRecord& relic);
    void _save_records();
    void _on_finished();

    std::unique_ptr<ShopAutomation> shop_automation_;
    QPointer<ShopThread> shop_thread_;
    RelicMode current_mode_ = RelicMode::NORMAL;
    ShopStats stats_;
    RelicRecordFile records_file_;
    std::vector<RelicRecord> qualified_relics_;
    // Relics arrive one by one during a run; they are written in batches,
    // not the whole file once per relic.
    QTimer* save_timer_ = nullptr;
    bool records_unsaved_ = false;
    int sl_target_ = 0;  // the run's target of wanted relics; 0 outside save-load mode

    ComboBox* mode_combo_ = nullptr;
    ComboBox* version_combo_ = nullptr;
    QLabel* currency_label_ = nullptr;
    QLineEdit* currency_edit_ = nullptr;
    QLabel* target_label_ = nullptr;
    QLineEdit* target_edit_ = nullptr;
    RunDashboard* dashboard_ = nullptr;
    RelicRecordsBox* records_ = nullptr;
    QLabel* reroll_hint_ = nullptr;  // the counters in save-load mode
};

// The name the main window knows the page by.
using ShopPage = PageShop;

}  // namespace tessera
