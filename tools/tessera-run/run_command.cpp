#include "run_command.h"

#include <csignal>
#include <iostream>
#include <memory>

#include "core/ocr_engine/ocr_engine.h"
#include "core/run/stop_key_hold.h"
#include "core/utils/console.h"
#include "platform/stop_key.h"

namespace tessera::run_tool {
namespace {

std::atomic<bool>* running_flag = nullptr;

// Only an atomic store: safe inside a signal handler.
extern "C" void on_stop_signal(int) {
    if (running_flag)
        running_flag->store(false);
}

}  // namespace

struct StopGuard::Hold {
    std::unique_ptr<platform::StopKey> stop_key;
};

StopGuard::StopGuard(std::atomic<bool>& running, const Settings& settings, const LogCallback& log)
    : hold_(new Hold{platform::create_native_stop_key()}) {
    running_flag = &running;
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    announce_stop_key(*hold_->stop_key, settings.stop_key, [&running] { running.store(false); },
                      log);
}

StopGuard::~StopGuard() {
    hold_->stop_key->stop();
    running_flag = nullptr;
    delete hold_;
}

OCREngine* load_engine() {
    try {
        return &OCREngine::instance();
    } catch (const std::exception& error) {
        std::cerr << "tessera-run: " << error.what() << "\n";
        return nullptr;
    }
}

LogCallback console_log() {
    return [](const std::string& message, const std::string& level) {
        console_line("[" + level + "] " + message);
    };
}

std::optional<long long> parse_number(const std::string& text) {
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used);
        if (used == text.size())
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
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

void print_result(Json stats, const std::vector<RelicRecord>& relics) {
    const Json result = {{"stats", std::move(stats)}, {"qualified_relics", relics_to_json(relics)}};
    console_line(result.dump(-1, ' ', false));
}

}  // namespace tessera::run_tool
