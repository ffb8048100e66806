// tessera-run shop: a shop run built the way the shop page builds it.
#include <iostream>
#include <memory>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/run/sell_guard.h"
#include "core/shop_automation/reroll_backup.h"
#include "core/shop_automation/shop_automation.h"
#include "core/utils/console.h"
#include "platform/desktop.h"
#include "run_command.h"

namespace tessera::run_tool {
namespace {

struct ShopOptions {
    ShopRunOptions run;
    std::optional<long long> stop_currency;
    bool sell_everything = false;
};

std::optional<ShopOptions> parse_shop(const std::vector<std::string>& args) {
    ShopOptions options;
    options.run.version.clear();
    bool mode_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--mode" && has_value) {
            const std::optional<RelicMode> mode = relic_mode_from_key(args[++i]);
            if (!mode)
                return std::nullopt;
            options.run.mode = *mode;
            mode_given = true;
        } else if (arg == "--version" && has_value) {
            options.run.version = args[++i];
        } else if (arg == "--stop-currency" && has_value) {
            options.stop_currency = parse_number(args[++i]);
            if (!options.stop_currency || *options.stop_currency < 0)
                return std::nullopt;
        } else if (arg == "--sl-target" && has_value) {
            const auto value = parse_number(args[++i]);
            if (!value || *value < 0 || *value > 999)
                return std::nullopt;
            options.run.sl_mode_enabled = true;
            options.run.sl_qualified_target = *value;
        } else if (arg == "--require-three") {
            options.run.require_double = false;
        } else if (arg == "--sell-everything") {
            options.sell_everything = true;
        } else {
            return std::nullopt;
        }
    }
    const bool version_ok = options.run.version == "new" || options.run.version == "old";
    if (!mode_given || !version_ok || !options.stop_currency)
        return std::nullopt;
    options.run.stop_currency = *options.stop_currency;
    return options;
}

Json stats_to_json(const ShopStats& stats) {
    return {{"total_purchased", stats.total_purchased},
            {"qualified", stats.qualified},
            {"unqualified", stats.unqualified},
            {"sold", stats.sold}};
}

}  // namespace

int run_shop(const std::vector<std::string>& args) {
    const auto options = parse_shop(args);
    if (!options)
        return 2;
    const LogCallback log = console_log();
    const Settings settings = SettingsStore::user().load().settings;
    StopGuard guard(settings, log);
    PresetManager presets;
    if (refuses_selling_everything(shop_would_sell_everything(presets, options->run.mode),
                                   options->sell_everything, log, stats_to_json({})))
        return 1;
    OCREngine* engine = load_engine(stats_to_json({}));
    if (!engine)
        return 1;
    ShopRunOptions run_options = options->run;
    std::unique_ptr<SaveManager> save_store;  // lives through the run
    if (run_options.save_load()) {
        Result<RerollBackup> reroll = prepare_reroll_backup(settings.steam_path);
        if (!reroll) {
            log(reroll.error(), LogLevel::Error);
            print_result({RunOutcome::Kind::FAILED, reroll.error()}, stats_to_json({}), {});
            return 1;
        }
        save_store = std::move(reroll->store);
        run_options.save_manager = save_store.get();
        run_options.steam_id = reroll->steam_id;
        run_options.backup_path = reroll->backup_path;
    }
    const std::unique_ptr<platform::Desktop> desktop = platform::create_native_desktop();
    desktop->set_capture_method(settings.capture());
    ShopAutomation shop(presets, engine, settings, *desktop);
    shop.arm();
    guard.attach(shop.is_running);
    // The run prints its own lines, as in run_clean.
    shop.start_shopping(run_options, {});
    const RunOutcome outcome = shop.outcome();
    print_result(outcome, stats_to_json(shop.stats()), shop.qualified_relics());
    return exit_status(outcome);
}

}  // namespace tessera::run_tool
