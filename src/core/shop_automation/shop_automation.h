#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/ocr_engine/line_read_cache.h"
#include "core/relic_records/relic_record.h"
#include "core/run/run_context.h"
#include "core/run/run_outcome.h"
#include "core/settings/settings.h"
#include "core/shop_automation/merchant_screen.h"
#include "core/shop_automation/shop_reader.h"
#include "core/shop_automation/shop_rules.h"
#include "core/shop_automation/shop_run_options.h"
#include "core/shop_automation/shop_stats.h"
#include "core/shop_automation/shop_tools.h"
#include "core/unknown_affixes/unknown_affix_recorder.h"

namespace tessera {

class OCREngine;
class PresetManager;

// What a shop run is built from beyond the desktop: how it reads the game's
// text, and the merchant's screens. The defaults are the real ones; a test
// gives its own to play the game's part.
struct ShopParts {
    ShopReader* reader = nullptr;  // not owned; null: the OCR engine's reads
    // Made once per run; empty: the merchant read from the screen.
    std::function<std::unique_ptr<MerchantSteps>(const ShopTools& tools)> merchant;
};

// The shop run at the game's merchant: opens the merchant's screen, scrolls
// to the relic goods, buys ten relics at a time, reads and judges each bought
// relic and keeps or sells it, until stopped, out of currency, at its
// save-load target, or a step fails. Runs on the thread that calls
// start_shopping; stop may be called from any thread.
class ShopAutomation {
  public:
    // Purchases in a row that the screen did not show before the run gives up.
    static constexpr int MAX_PURCHASE_FAILURES = 3;
    // Save-load mode rerolls below this currency, whatever the stop value.
    static constexpr long long SL_CURRENCY_THRESHOLD = 10000;

    ShopAutomation(PresetManager& preset_manager, OCREngine* ocr_engine, Settings settings,
                   platform::Desktop& desktop, ShopParts parts = {});

    // Returns when the run is over; never throws.
    void start_shopping(const ShopRunOptions& options, LogCallback log_callback = {},
                        StatsCallback stats_callback = {});
    // Readies the run before its thread starts, so that a stop pressed at
    // once is kept (start_shopping arms it itself when this was not done).
    void arm() { run_.arm(); }
    void stop() { run_.request_stop(); }

    // Up while a run goes on; a signal handler may clear it to stop the run.
    std::atomic<bool> is_running{false};
    // Of the last run; read after start_shopping returned.
    RunOutcome outcome() const { return run_.outcome(); }
    const ShopStats& stats() const { return tally_.stats; }
    // The relics the last run kept as qualified.
    const std::vector<RelicRecord>& qualified_relics() const { return tally_.qualified; }
    // For where the run's progress goes.
    RunContext& run() { return run_; }

  private:
    enum class PassStart { BUY, REROLLED, END };

    // The buying of a run once the goods are found; returns when it ends.
    void _purchase_loop(MerchantSteps& merchant, const ShopRunOptions& options,
                        const ShopPresets& presets);
    PassStart _start_save_load_pass(MerchantSteps& merchant, const ShopRunOptions& options);
    bool _currency_allows_purchase(MerchantSteps& merchant, const ShopRunOptions& options);
    // A purchase the screen did not show: the goods are found again, a few
    // times at most. False ends the run.
    bool _recover_from_failed_purchase(MerchantSteps& merchant, int failures_in_a_row);
    // Ends the run as failed, unless it was the player's stop that ended the step.
    void _fail_unless_stopped(const std::string& message, const std::string& reason);
    ShopTools _tools();

    PresetManager& preset_manager_;
    Settings settings_;
    ShopParts parts_;
    OcrShopReader ocr_reader_;
    RunContext run_;
    GameSession session_;
    SettledCapture settled_;
    // Lines the vocabulary barely knew, kept for the player.
    UnknownAffixRecorder unknown_affixes_;
    // What the run's affix line pictures were read as; each is read once.
    LineReadCache line_cache_;
    ShopTally tally_;
};

}  // namespace tessera
