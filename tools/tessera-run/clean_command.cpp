// tessera-run clean: a cleaning run built the way the repository page builds it.
#include <climits>
#include <iostream>
#include <memory>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_detector/relic_detector.h"
#include "core/repo_cleaner/repo_cleaner.h"
#include "core/run/sell_guard.h"
#include "platform/desktop.h"
#include "run_command.h"

namespace tessera::run_tool {
namespace {

struct CleanOptions {
    RelicMode mode = RelicMode::NORMAL;
    CleaningAction action = CleaningAction::SELL;
    std::optional<int> max_relics;
    bool allow_favorited = false;
    bool require_three = false;
    bool sell_everything = false;
    bool preview = false;   // read and judge only; nothing is sold or favourited
    std::string keep_file;  // a preview list whose unticked relics the run keeps
};

std::optional<CleanOptions> parse_clean(const std::vector<std::string>& args) {
    CleanOptions options;
    bool mode_given = false;
    bool cleaning_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--mode" && has_value) {
            const std::optional<RelicMode> mode = relic_mode_from_key(args[++i]);
            if (!mode)
                return std::nullopt;
            options.mode = *mode;
            mode_given = true;
        } else if (arg == "--cleaning" && has_value) {
            const std::optional<CleaningAction> action = cleaning_action_from_key(args[++i]);
            if (!action)
                return std::nullopt;
            options.action = *action;
            cleaning_given = true;
        } else if (arg == "--max" && has_value) {
            const auto value = parse_number(args[++i]);
            if (!value || *value < INT_MIN || *value > INT_MAX)
                return std::nullopt;
            options.max_relics = int(*value);
        } else if (arg == "--allow-favorited") {
            options.allow_favorited = true;
        } else if (arg == "--require-three") {
            options.require_three = true;
        } else if (arg == "--sell-everything") {
            options.sell_everything = true;
        } else if (arg == "--preview") {
            options.preview = true;
        } else if (arg == "--keep" && has_value) {
            options.keep_file = args[++i];
        } else {
            return std::nullopt;
        }
    }
    if (!mode_given || !cleaning_given || !options.max_relics ||
        (options.preview && !options.keep_file.empty()))
        return std::nullopt;
    return options;
}

Json stats_to_json(const CleaningStats& stats) {
    return {{"total_detected", stats.total_detected},
            {"qualified", stats.qualified},
            {"unqualified", stats.unqualified},
            {"skipped", stats.skipped},
            {"sold", stats.sold},
            {"favorited", stats.favorited},
            {"unfavorited", stats.unfavorited}};
}

// The unticked relics of a preview list, or absent with the failure said and
// the result line printed.
std::optional<std::vector<KeptRelic>> read_kept_relics(const std::string& path,
                                                       const LogCallback& log, Json empty_stats) {
    const Result<Json> file = read_json_file(path);
    Result<std::vector<KeptRelic>> kept =
        file ? kept_relics_from_json(*file)
             : Result<std::vector<KeptRelic>>::fail(path + ": " + file.error());
    if (kept)
        return std::move(kept).value();
    log("预览列表无效: " + kept.error(), LogLevel::Error);
    print_result({RunOutcome::Kind::FAILED, "预览列表无效"}, std::move(empty_stats), {});
    return std::nullopt;
}

}  // namespace

int run_clean(const std::vector<std::string>& args) {
    const auto options = parse_clean(args);
    if (!options)
        return 2;
    const LogCallback log = console_log();
    const Settings settings = SettingsStore::user().load().settings;
    StopGuard guard(settings, log);
    CleaningPlan plan{options->preview, {}};
    if (!options->keep_file.empty()) {
        const auto kept = read_kept_relics(options->keep_file, log, stats_to_json({}));
        if (!kept)
            return 1;
        plan.kept = *kept;
    }
    PresetManager presets;
    if (!options->preview &&
        refuses_selling_everything(
            cleaning_would_sell_everything(presets, options->mode, options->action),
            options->sell_everything, log, stats_to_json({})))
        return 1;
    OCREngine* engine = load_engine(stats_to_json({}));
    if (!engine)
        return 1;
    RelicDetector detector;
    detector.set_brightness_threshold(settings.brightness_threshold);
    const std::unique_ptr<platform::Desktop> desktop = platform::create_native_desktop();
    desktop->set_capture_method(settings.capture());
    RepoCleaner cleaner(presets, engine, detector, *desktop);
    cleaner.arm();
    guard.attach(cleaner.is_running);
    // Without a callback the run prints its own lines, "[{level}] {message}"
    // as console_log() does, and they reach the log file once.
    cleaner.start_cleaning(options->mode, options->action, *options->max_relics,
                           options->allow_favorited, !options->require_three, {}, std::move(plan));
    const RunOutcome outcome = cleaner.outcome();
    print_result(
        outcome, stats_to_json(cleaner.stats()), cleaner.qualified_relics(),
        options->preview ? std::optional(preview_to_json(cleaner.preview())) : std::nullopt);
    return exit_status(outcome);
}

}  // namespace tessera::run_tool
