#pragma once

#include <atomic>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/automation/repository_filter.h"
#include "core/automation/settled_capture.h"
#include "core/ocr_engine/line_read_cache.h"
#include "core/relic_records/relic_record.h"
#include "core/repo_cleaner/cleaning_preview.h"
#include "core/repo_cleaner/relic_rules.h"
#include "core/run/run_context.h"
#include "core/run/run_outcome.h"
#include "core/settings/settings.h"
#include "core/unknown_affixes/unknown_affix_recorder.h"

namespace tessera {

class OCREngine;
class PresetManager;
class RelicDetector;

// Counters of one cleaning run, all 0 at its start.
struct CleaningStats {
    int total_detected = 0;
    int qualified = 0;
    int unqualified = 0;
    int skipped = 0;
    int sold = 0;
    int favorited = 0;
    int unfavorited = 0;
};

// Relics in a row whose state could not be told before a run gives up: one
// is a screen caught mid-change, several are no relic list.
inline constexpr int UNKNOWN_STATES_TO_FAIL = 3;

// Walks the game's filtered relic list one relic at a time: reads the state,
// skips the relic or reads its affixes, judges it against the presets, marks
// it for sale, favourites or unfavourites it, and moves on. Selling ends with
// one confirmation for all marked relics. Runs on the thread that calls
// start_cleaning; stop_cleaning may be called from any thread.
class RepoCleaner {
  public:
    RepoCleaner(PresetManager& preset_manager, OCREngine* ocr_engine, RelicDetector& relic_detector,
                platform::Desktop& desktop);

    // max_relics 0 reads the limit from the screen, a negative one means no
    // limit. `plan` asks for a preview instead, or names relics to keep.
    // Returns when the run is over; never throws.
    void start_cleaning(RelicMode mode, CleaningAction action, int max_relics,
                        bool allow_operate_favorited, bool require_double,
                        LogCallback log_callback = {}, CleaningPlan plan = {});
    // Readies the run before its thread starts, so that a stop pressed at
    // once is kept (start_cleaning arms it itself when this was not done).
    void arm() { run_.arm(); }
    void stop_cleaning() { run_.request_stop(); }

    // The page gives the engine once it is built; the filter keeps its own.
    void set_ocr_engine(OCREngine* engine);

    static bool _should_skip_relic(RelicState state, CleaningAction action, bool allow_favorited) {
        return should_skip_relic(state, action, allow_favorited);
    }
    static MatchResult _match_affixes(const ClassificationResult& result,
                                      const std::optional<Preset>& general,
                                      const PresetList& dedicated,
                                      const std::optional<Preset>& blacklist, bool require_double) {
        return match_affixes(result, general, dedicated, blacklist, require_double);
    }

    std::atomic<bool> is_running{false};
    // Of the last run; read after start_cleaning returned.
    const CleaningStats& stats() const { return stats_; }
    // The relics the last run favourited, then those it sold.
    const std::vector<RelicRecord>& qualified_relics() const { return qualified_relics_; }
    // How the last run ended; read after start_cleaning returned.
    RunOutcome outcome() const { return run_.outcome(); }
    // What the last preview found, relic by relic; empty after a real run.
    const std::vector<PreviewEntry>& preview() const { return preview_; }
    RunContext& run() { return run_; }
    // What the last run's affix lines were read as; its counts stay after it.
    LineReadCache& line_cache() { return line_cache_; }

  private:
    // What one run was asked to do, read once at its start.
    struct RunOptions {
        RelicMode mode = RelicMode::NORMAL;
        CleaningAction action = CleaningAction::SELL;
        bool allow_favorited = false;
        bool require_double = true;
        std::optional<Preset> general;
        PresetList dedicated;
        std::optional<Preset> blacklist;
    };

    // One run's walk of the list, passed from step to step: what each pass
    // leaves for the next lives here and nowhere else.
    struct Walk {
        RunOptions options;
        CleaningPlan plan;
        int limit = 0;
        // The relic marked with "f" in the last pass: counted once the screen
        // shows that the game took the mark and moved on.
        std::optional<RelicRecord> pending_mark;
        // Marks the screen confirmed, sold by the final sale.
        std::vector<RelicRecord> marked;
        // The frame the relic judged last was read from.
        std::optional<Frame> judged_frame;
        std::string last_move_key;  // "f" or "right": what the next look checks
        bool relooking = false;     // the next pass reads the same relic again
        bool reached_end = false;   // the list's end or the limit: the final sale may follow
        bool early_end = false;     // stopped mid-step: no closing lines of the loop
        int unknown_states_in_row = 0;
    };

    void _log_icon_sources();
    // The filter, the count and the presets; false for an early end
    // (stopped, or the filter failed).
    bool _prepare(Walk& walk);
    void _relic_loop(Walk& walk);
    // One relic; false leaves the loop.
    bool _pass(Walk& walk);
    // False when the look ends the run (stopped, the window gone or too small).
    bool _check_look(const SettledFrame& look);
    // A relic whose state could not be told; false when too many in a row
    // ended the run.
    bool _note_unknown_state(Walk& walk, const SettledFrame& look);
    // The last key left the screen as it was; true when the loop goes on.
    bool _handle_unmoved(Walk& walk);
    bool _act(Walk& walk, const MatchResult& match, RelicState state, const RelicRecord& record);
    // "2" pressed on the selected relic; true once the screen shows it
    // `favourited` (or not) afterwards.
    bool _toggle_favourite(bool favourited);
    // The relic stays selected and is read again in the next pass; false
    // when it was read again already and the run moves on instead.
    bool _look_again(Walk& walk);
    void _confirm_mark(Walk& walk);
    // After "f": true when the cursor still stands where the relic was
    // judged, so the mark took on the list's last relic and nothing follows.
    bool _cursor_stayed(const Walk& walk, const Frame& frame) const;
    // A preview notes the relic and moves on; true when the loop goes on.
    bool _note_preview(Walk& walk, const SettledFrame& look, RelicState state,
                       const ClassificationResult* result, const MatchResult* match);
    // True when the player unticked this relic in a preview: it stays as it is.
    bool _kept_by_player(const Walk& walk, const std::vector<AffixRecord>& affixes);
    ClassificationResult _classify(const std::vector<cv::Mat>& lines, RelicMode mode);
    void _finish_loop(Walk& walk);
    void _final_sale(Walk& walk);
    void _close(Walk& walk);
    void _log_stats();
    // Sends a key that selects another relic, which the next look checks.
    KeySend _move(Walk& walk, const std::string& key);

    PresetManager& preset_manager_;
    OCREngine* ocr_engine_;
    RelicDetector& relic_detector_;
    RunContext run_;
    GameSession session_;
    RepositoryFilter repository_filter_;
    // Watches the selected relic's affix text, which changes with the
    // selection, and holds the detector's search window still as well.
    SettledCapture settled_;
    // Lines the vocabulary barely knew, kept for the player.
    UnknownAffixRecorder unknown_affixes_;
    // What the run's affix line pictures were read as; each is read once.
    LineReadCache line_cache_;

    // What the last run found, for whoever started it.
    CleaningStats stats_;
    std::vector<RelicRecord> qualified_relics_;
    std::vector<PreviewEntry> preview_;
};

}  // namespace tessera
