#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/screen_checks.h"
#include "core/automation/settled_capture.h"
#include "core/icons/calibrated_icons.h"
#include "core/ocr_engine/line_read_cache.h"
#include "core/preset_manager/preset.h"
#include "core/relic_records/relic_record.h"
#include "core/run/game_session.h"
#include "core/run/run_context.h"
#include "core/run/run_outcome.h"
#include "core/settings/settings.h"
#include "core/unknown_affixes/unknown_affix_recorder.h"

namespace tessera {

class OCREngine;
class PresetManager;
class SaveManager;
struct RawResult;

// Counters of one shop run.
struct ShopStats {
    int total_purchased = 0;
    int qualified = 0;
    int unqualified = 0;
    int sold = 0;
    bool operator==(const ShopStats&) const = default;
};

using StatsCallback = std::function<void(const ShopStats& stats)>;

// The inputs of one shop run.
struct ShopRunOptions {
    std::string mode = RELIC_MODE_NORMAL;  // "normal" or "deepnight"
    std::string version = "new";           // "new" or "old" goods of that kind
    long long stop_currency = 0;           // stop below it; 0: never read the currency
    bool require_double = true;            // two matching affixes qualify, else three

    // Save-load mode, taken only with a target above 0: instead of stopping
    // when the currency runs low, the run puts the save of its start back and
    // buys on until this many relics qualified.
    bool sl_mode_enabled = false;
    long long sl_qualified_target = 0;
    SaveManager* save_manager = nullptr;  // not owned; lives through the run
    std::string steam_id;
    std::string backup_path;

    bool save_load() const { return sl_mode_enabled && sl_qualified_target > 0; }
};

// The shop run at the game's merchant: opens the merchant's screen, scrolls
// to the relic goods, buys ten relics at a time, reads and judges each bought
// relic and keeps or sells it, until stopped, out of currency or a step
// fails. Runs on the thread that calls start_shopping; stop may be called
// from any thread.
//
// The merchant and walk steps are virtual so that a test can stand in for
// the game and watch the run's own decisions.
class ShopAutomation {
  public:
    static constexpr int BASE_WIDTH = GameSession::BASE_WIDTH;
    static constexpr int BASE_HEIGHT = GameSession::BASE_HEIGHT;
    static constexpr Region MERCHANT_NAME_REGION = layout::MERCHANT_NAME_REGION;
    static constexpr Point MERCHANT_MENU_COORD = layout::MERCHANT_MENU_COORD;
    static constexpr Region CURRENCY_REGION = layout::CURRENCY_REGION;
    static constexpr Region RELIC_ICON_REGION = layout::RELIC_ICON_REGION;
    static constexpr double TEMPLATE_MATCH_THRESHOLD = tessera::TEMPLATE_MATCH_THRESHOLD;
    static constexpr int SHOP_LINE_ROI_X_START = layout::SHOP_LINE_ROI_X_START;
    static constexpr int SHOP_LINE_ROI_X_END = layout::SHOP_LINE_ROI_X_END;
    static constexpr std::array<LineSpan, 6> SHOP_LINE_ROI_COORDS = layout::SHOP_LINE_ROI_COORDS;
    // (version, mode) -> the goods' point; four goods in one row.
    static const std::map<std::pair<std::string, std::string>, Point> RELIC_PURCHASE_COORDS;
    static constexpr int FIND_RELIC_ATTEMPTS = 20;
    // Save-load mode rerolls below this currency, whatever the stop value.
    static constexpr long long SL_CURRENCY_THRESHOLD = 10000;
    // Near the bottom-right corner: a plain number once the world is shown.
    static constexpr Region GAME_DETECT_REGION = layout::GAME_DETECT_REGION;
    static constexpr int GAME_DETECT_ATTEMPTS = 120;
    static constexpr const char* TEMPLATE_FILE = "data/template_relic.jpg";
    static constexpr Region PURCHASE_MESSAGE_REGION = layout::PURCHASE_MESSAGE_REGION;
    static constexpr Region PURCHASE_HINT_REGION = layout::PURCHASE_HINT_REGION;
    // Purchases in a row that the screen did not show before the run gives up.
    static constexpr int MAX_PURCHASE_FAILURES = 3;
    // Looks at a purchase dialog that is still shown before it counts as stuck.
    static constexpr int PURCHASE_LOOKS = 3;
    // Looks at the purchase animation, which the last "f" skips (and which
    // ends by itself in a few seconds), before the purchase counts as stuck.
    static constexpr int ANIMATION_LOOKS = 4;

    ShopAutomation(PresetManager& preset_manager, OCREngine* ocr_engine, Settings settings,
                   platform::Desktop& desktop);
    virtual ~ShopAutomation() = default;

    // Returns when the run is over; never throws.
    void start_shopping(const ShopRunOptions& options, LogCallback log_callback = {},
                        StatsCallback stats_callback = {});
    // Readies the run before its thread starts, so that a stop pressed at
    // once is kept (start_shopping arms it itself when this was not done).
    void arm() { run_.arm(); }
    void stop() { run_.request_stop(); }
    // How the last run ended; read after start_shopping returned.
    RunOutcome outcome() const { return run_.outcome(); }

    struct LoadedPresets {
        std::optional<Preset> general;
        PresetList dedicated;  // every dedicated preset of the mode, inactive ones too
        std::optional<Preset> blacklist;
    };
    LoadedPresets _load_presets(const std::string& mode) const;

    // Merchant screen operations.
    virtual bool _enter_merchant_interface();
    virtual long long _detect_currency();
    virtual bool _find_relic();
    virtual bool _execute_first_purchase(const std::string& mode, const std::string& version);
    virtual bool _execute_subsequent_purchase();

    // The walk of the ten bought relics.
    virtual void _process_purchased_relics(const std::string& mode, bool require_double,
                                           const LoadedPresets& presets);
    static bool _match_affixes(const ClassificationResult& result,
                               const std::optional<Preset>& general, const PresetList& dedicated,
                               const std::optional<Preset>& blacklist, bool require_double);

    // Save-load reroll: quits to the title, puts the reroll backup back and
    // loads again; true when the game is back and buying can go on.
    virtual bool _execute_sl_operation();

    bool has_template() const { return !relic_template_gray.empty(); }
    // Reads the relic icon afresh, the player's calibrated one where there is
    // one, and logs which; a run does so at its start.
    void _use_relic_template();
    RunContext& run() { return run_; }
    GameSession& session() { return session_; }

    std::atomic<bool> is_running{false};
    Settings settings;
    ShopStats stats;
    std::vector<RelicRecord> qualified_relics;
    cv::Mat relic_template;
    cv::Mat relic_template_gray;

  protected:
    void _log(const std::string& message, LogLevel level = LogLevel::Info) const {
        run_.log(message, level);
    }
    // The pointer on a reference point, then "f".
    KeySend _pick(const Point& reference);
    void _report_stats() const;
    // The classified read of one bought relic's lines.
    virtual ClassificationResult _classify(const std::vector<cv::Mat>& lines,
                                           const std::string& mode);
    // The raw read of one region: the merchant's title, the currency, the
    // world's corner after a load.
    virtual RawResult _recognize_raw(const cv::Mat& image);

    ShopRunOptions options_;  // of the run under way

  private:
    enum class PassStart { BUY, REROLLED, END };
    enum class Purchase { SHOWN, REFUSED, FAILED };

    void _load_relic_template();
    // The loop of a run once the goods are found; returns when it ends.
    void _purchase_loop(const LoadedPresets& presets);
    PassStart _start_save_load_pass();
    bool _currency_allows_purchase();
    bool _quit_to_title();
    bool _wait_for_game_world();
    bool _buy_ten();
    // What the screen shows after the purchase keys; a shown purchase keeps
    // the read of its first relic for the walk.
    Purchase _confirm_purchase();
    // A purchase the screen did not show: the goods are found again, a few
    // times at most. False ends the run.
    bool _recover_from_failed_purchase();
    // Ends the run as failed, unless it was the player's stop that ended the step.
    void _fail_unless_stopped(const std::string& message, const std::string& reason);
    // The merchant's title on the screen as it is now.
    std::pair<std::optional<Frame>, ScreenReading> _look_for_merchant();
    void _report_unread_currency(const std::optional<Frame>& frame, const ScreenReading& currency);
    void _save_match_debug_images(const IconMatch& match) const;
    ClassificationResult _read_bought_relic(const std::string& mode, bool& stopped);
    void _confirm_sale(const SettledFrame& look);

    PresetManager& preset_manager_;
    OCREngine* ocr_engine_;
    RunContext run_;
    GameSession session_;
    // The screen checks' reader: the raw recognition, through _recognize_raw.
    ScreenTextReader reader_;
    // Watches the bought relic's affix text, which changes with each relic.
    SettledCapture settled_;
    // Lines the vocabulary barely knew, kept for the player.
    UnknownAffixRecorder unknown_affixes_;
    // What the run's affix line pictures were read as; each is read once.
    LineReadCache line_cache_;
    StatsCallback stats_callback_;
    bool first_purchase_ = true;
    int failed_purchases_ = 0;  // in a row
    std::optional<ClassificationResult> first_read_;  // of the batch just bought
    bool sale_pending_ = false;  // "3" sent, not yet seen on screen
    bool currency_pictured_ = false;  // in this run
    IconSource template_source_;
};

}  // namespace tessera
