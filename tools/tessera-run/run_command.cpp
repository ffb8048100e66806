#include "run_command.h"

#include <csignal>
#include <iostream>
#include <memory>

#include "core/ocr_engine/ocr_engine.h"
#include "core/run/sell_guard.h"
#include "core/run/stop_key_hold.h"
#include "core/utils/console.h"
#include "platform/stop_key.h"

namespace tessera::run_tool {
namespace {

std::atomic<bool> stop_asked{false};
std::atomic<std::atomic<bool>*> running_flag{nullptr};

// Only atomic loads and stores: safe inside a signal handler.
void request_stop() {
    stop_asked.store(true);
    if (std::atomic<bool>* running = running_flag.load())
        running->store(false);
}

extern "C" void on_stop_signal(int) {
    request_stop();
}

}  // namespace

struct StopGuard::Hold {
    std::unique_ptr<platform::StopKey> stop_key;
};

void install_stop_signals() {
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
#ifndef _WIN32
    // Past a file-size limit a write fails and says so; the signal would end
    // the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // The launcher blocked them until now; one that came meanwhile is
    // delivered here, to the handler.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
#endif
}

StopGuard::StopGuard(const Settings& settings, const LogCallback& log)
    : hold_(new Hold{platform::create_native_stop_key()}) {
    install_stop_signals();
    announce_stop_key(
        *hold_->stop_key, settings.stop_key, [] { request_stop(); }, log);
}

StopGuard::~StopGuard() {
    hold_->stop_key->stop();
    running_flag.store(nullptr);
    delete hold_;
}

void StopGuard::attach(std::atomic<bool>& running) {
    running_flag.store(&running);
    // Looked at after the flag is in place, so a stop in between is not lost.
    if (stop_asked.load())
        running.store(false);
}

OCREngine* load_engine(Json empty_stats) {
    const auto engine = OCREngine::load();
    if (engine)
        return *engine;
    std::cerr << "tessera-run: " << engine.error() << "\n";
    print_result({RunOutcome::Kind::FAILED, "OCR引擎加载失败"}, std::move(empty_stats), {});
    return nullptr;
}

LogCallback console_log() {
    return [](const std::string& message, LogLevel level) {
        console_line("[" + std::string(platform::log_level_name(level)) + "] " + message);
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

void print_result(const RunOutcome& outcome, Json stats, const std::vector<RelicRecord>& relics,
                  std::optional<Json> preview) {
    Json result = {{"outcome", {{"kind", outcome.name()}, {"reason", outcome.reason}}},
                   {"stats", std::move(stats)},
                   {"qualified_relics", relics_to_json(relics)}};
    if (preview)
        result["preview"] = std::move((*preview)["relics"]);
    console_line(result.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool refuses_selling_everything(bool would_sell_everything, bool sell_everything_asked,
                                const LogCallback& log, Json empty_stats) {
    if (!would_sell_everything || sell_everything_asked)
        return false;
    log(std::string(SELL_EVERYTHING_WARNING) + "；确认要这样做时加上 --sell-everything",
        LogLevel::Error);
    print_result({RunOutcome::Kind::FAILED, SELL_EVERYTHING_WARNING}, std::move(empty_stats), {});
    return true;
}

int exit_status(const RunOutcome& outcome) {
    return outcome.failed() ? 1 : 0;
}

}  // namespace tessera::run_tool
