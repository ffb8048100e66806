// tessera-run: a cleaning run from the command line, built the way the
// repository page builds it, for trying the automation against the game or
// the simulator without the window. Developer tool; not part of the app.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_detector/relic_detector.h"
#include "core/repo_cleaner/repo_cleaner.h"
#include "core/run/stop_key_hold.h"
#include "core/settings/settings.h"
#include "core/utils/console.h"
#include "platform/desktop.h"

namespace tessera {
namespace {

std::atomic<bool>* running_flag = nullptr;

// Only an atomic store: safe inside a signal handler.
extern "C" void on_stop_signal(int) {
    if (running_flag)
        running_flag->store(false);
}

int usage() {
    std::cerr << "usage: tessera-run clean --mode normal|deepnight --cleaning sell|favorite "
                 "--max N [--allow-favorited] [--require-three]\n";
    return 2;
}

struct CleanOptions {
    std::string mode;
    std::string cleaning_mode;
    std::optional<int> max_relics;
    bool allow_favorited = false;
    bool require_three = false;
};

std::optional<CleanOptions> parse_clean(const std::vector<std::string>& args) {
    CleanOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--mode" && has_value) {
            options.mode = args[++i];
        } else if (arg == "--cleaning" && has_value) {
            options.cleaning_mode = args[++i];
        } else if (arg == "--max" && has_value) {
            try {
                std::size_t used = 0;
                options.max_relics = std::stoi(args[++i], &used);
                if (used != args[i].size())
                    return std::nullopt;
            } catch (const std::exception&) {
                return std::nullopt;
            }
        } else if (arg == "--allow-favorited") {
            options.allow_favorited = true;
        } else if (arg == "--require-three") {
            options.require_three = true;
        } else {
            return std::nullopt;
        }
    }
    const bool mode_ok = options.mode == RELIC_MODE_NORMAL || options.mode == RELIC_MODE_DEEPNIGHT;
    const bool cleaning_ok = options.cleaning_mode == "sell" || options.cleaning_mode == "favorite";
    if (!mode_ok || !cleaning_ok || !options.max_relics)
        return std::nullopt;
    return options;
}

Json stats_to_json(const CleaningStats& stats) {
    return {{"total_detected", stats.total_detected}, {"qualified", stats.qualified},
            {"unqualified", stats.unqualified},       {"skipped", stats.skipped},
            {"sold", stats.sold},                     {"favorited", stats.favorited},
            {"unfavorited", stats.unfavorited}};
}

Json relics_to_json(const std::vector<RelicRecord>& relics) {
    Json list = Json::array();
    for (const RelicRecord& relic : relics) {
        Json affixes = Json::array();
        for (const AffixRecord& affix : relic.affixes)
            affixes.push_back(affix_to_json(affix));
        list.push_back({{"index", relic.index}, {"affixes", std::move(affixes)}});
    }
    return list;
}

int run_clean(const CleanOptions& options) {
    OCREngine* engine = nullptr;
    try {
        engine = &OCREngine::instance();
    } catch (const std::exception& error) {
        std::cerr << "tessera-run: " << error.what() << "\n";
        return 1;
    }
    const Settings settings = SettingsStore::user().load().settings;
    PresetManager presets;
    RelicDetector detector;
    detector.set_brightness_threshold(settings.brightness_threshold);
    const std::unique_ptr<platform::Desktop> desktop = platform::create_native_desktop();
    RepoCleaner cleaner(presets, engine, detector, settings, *desktop);

    const LogCallback log = [](const std::string& message, const std::string& level) {
        console_line("[" + level + "] " + message);
    };
    running_flag = &cleaner.is_running;
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    const std::unique_ptr<platform::StopKey> stop_key = platform::create_native_stop_key();
    announce_stop_key(*stop_key, settings.stop_key, [&cleaner] { cleaner.stop_cleaning(); }, log);
    cleaner.start_cleaning(options.mode, options.cleaning_mode, *options.max_relics,
                           options.allow_favorited, !options.require_three, log);
    stop_key->stop();
    running_flag = nullptr;

    const Json result = {{"stats", stats_to_json(cleaner.stats)},
                         {"qualified_relics", relics_to_json(cleaner.qualified_relics)}};
    console_line(result.dump(-1, ' ', false));
    return 0;
}

}  // namespace
}  // namespace tessera

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] != "clean")
        return tessera::usage();
    const auto options = tessera::parse_clean({args.begin() + 1, args.end()});
    if (!options)
        return tessera::usage();
    return tessera::run_clean(*options);
}
