#include "support/tessera_run_session.h"

#include <signal.h>
#include <sys/resource.h>

#include <fstream>

#include "support/game_text.h"
#include "support/installed_layout.h"

namespace tessera::test {

TesseraRunSession::TesseraRunSession(int width, int height, Json scenario, const Json& preset_file)
    : x_(width + 160, height + 80), sim_(x_) {
    const std::filesystem::path root = root_.path().toStdString();
    run_ = make_installed_layout(root, TESSERA_RUN_PATH);
    std::ofstream(root / "data" / "presets.json") << preset_file.dump(2);
    scenario["client_size"] = {width, height};
    if (!scenario.contains("input_latency_ms"))
        scenario["input_latency_ms"] = 30;
    if (!sim_.start(scenario.dump()))
        error_ = sim_.error();
}

void TesseraRunSession::start(const QString& command, const QStringList& args) {
    QProcess& process = process_.process();
    process.setProcessEnvironment(x_.environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(root_.path());
    if (file_size_limit_) {
        const rlim_t bytes = *file_size_limit_;
        process.setChildProcessModifier([bytes] {
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_DFL);
        });
    }
    process.start(QString::fromStdString(run_.string()), QStringList{command} << args);
    process.waitForStarted();
}

void TesseraRunSession::signal(int number) {
    ::kill(pid_t(process_.process().processId()), number);
}

bool RunProcess::wait_for_output(const std::string& line, int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeout_ms) {
        process_.waitForReadyRead(100);
        output_ += process_.readAll().toStdString();
        if (output_.find(line) != std::string::npos)
            return true;
        if (process_.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

RunOutput RunProcess::finish(int timeout_ms) {
    process_.waitForFinished(timeout_ms);
    output_ += process_.readAll().toStdString();
    RunOutput out;
    out.exit_code = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    out.text = output_;
    const auto last = output_.find_last_of('\n', output_.size() - 2);
    out.result =
        parse_json_text(output_.substr(last == std::string::npos ? 0 : last + 1)).value_or(Json());
    return out;
}

Json presets_file(const std::vector<std::string>& normal, const std::vector<std::string>& deep,
                  const std::vector<std::string>& blacklist) {
    const auto fixed = [](const char* id, const char* name, const char* type,
                          const std::vector<std::string>& affixes) {
        return Json{{"id", id},           {"name", name},       {"type", type},
                    {"affixes", affixes}, {"is_general", true}, {"is_active", true}};
    };
    return {{"version", "1.0"},
            {"normal_general", fixed("normal_general", "普通通用预设", "normal_whitelist", normal)},
            {"deepnight_general",
             fixed("deepnight_general", "深夜通用预设", "deepnight_whitelist", deep)},
            {"normal_dedicated", Json::object()},
            {"deepnight_whitelist_dedicated", Json::object()},
            {"deepnight_blacklist",
             fixed("deepnight_blacklist", "深夜黑名单", "deepnight_blacklist", blacklist)}};
}

std::set<int> ids_of(const Json& journal, const std::string& type) {
    std::set<int> ids;
    for (const Json& event : journal["events"]) {
        if (event["type"] == type)
            ids.insert(event["relic"].get<int>());
    }
    return ids;
}

Json scenario_relic(const std::string& state, Json affixes, const std::string& mode) {
    return {{"mode", mode}, {"state", state}, {"affixes", std::move(affixes)}};
}

Json shown_texts(const std::vector<std::int64_t>& ids) {
    Json texts = Json::array();
    for (std::int64_t id : ids)
        texts.push_back(shown_text(id));
    return texts;
}

Json with_curse(std::int64_t id, std::int64_t curse) {
    return Json::array({shown_text(id), shown_text(curse)});
}

Json known_repository() {
    using namespace effect;
    const auto relic = [](const char* state, const std::vector<std::int64_t>& ids) {
        return scenario_relic(state, shown_texts(ids));
    };
    return {{"start_screen", "ritual"},
            {"sell_tab_presses", 1},
            {"sort_dialog_first", true},
            {"filter", {{"normal", false}, {"deepnight", false}}},
            {"relics",
             {
                 relic("Light", {PHYSICAL_ATTACK_2, VIGOR_3}),            // 1 qualified
                 relic("Light", {DEXTERITY_1, FAITH_1}),                  // 2
                 relic("F", {INTELLIGENCE_2, FAITH_2}),                   // 3
                 relic("E", {STRENGTH_1, ENDURANCE_1}),                   // 4
                 relic("Light", {PHYSICAL_ATTACK_2, ENDURANCE_2}),        // 5 single match
                 relic("FE", {ARCANE_2, MIND_1}),                         // 6
                 relic("O", {PHYSICAL_ATTACK_2, VIGOR_3}),                // 7
                 relic("Light", {VIGOR_3, PHYSICAL_ATTACK_2, ARCANE_3}),  // 8 qualified
                 relic("F", {VIGOR_3, PHYSICAL_ATTACK_2}),                // 9 qualified
                 relic("Light", {STRENGTH_3, INTELLIGENCE_3}),            // 10
                 // 11: its curse is blacklisted.
                 scenario_relic(
                     "Light", {with_curse(PHYSICAL_ATTACK_1, LOWER_VIGOR), shown_text(ENDURANCE_2)},
                     "deepnight"),
                 // 12: two wanted affixes under a curse that is not blacklisted.
                 scenario_relic("Light",
                                {with_curse(HOLY_ATTACK, LOWER_FLASK_RECOVERY),
                                 shown_text(ARCANE_2), shown_text(DEXTERITY_2)},
                                "deepnight"),
                 scenario_relic("F", shown_texts({ARCANE_2, DEXTERITY_2}), "deepnight"),  // 13
             }}};
}

Json known_normal_stock() {
    using namespace effect;
    return {
        shown_texts({PHYSICAL_ATTACK_2, VIGOR_3, FINDS_BALLISTAS}),
        shown_texts({FAITH_1, DEXTERITY_1, HAMMER_ATTACK}),
        shown_texts({PHYSICAL_ATTACK_2, ENDURANCE_2, SLEEP_RESISTANCE}),
        shown_texts({VIGOR_3, PHYSICAL_ATTACK_2}),
        shown_texts({INTELLIGENCE_2, VIGOR_3, RUNES_ON_CRITICAL_HIT}),
    };
}

Json known_sell_stats() {
    return {{"total_detected", 10}, {"qualified", 2}, {"unqualified", 3},
            {"skipped", 5},         {"sold", 3},      {"favorited", 0},
            {"unfavorited", 0}};
}

Json known_presets() {
    using namespace effect;
    return test::presets_file(affix_entries({PHYSICAL_ATTACK_2, VIGOR_3}),
                              affix_entries({ARCANE_2, DEXTERITY_2}), affix_entries({LOWER_VIGOR}));
}

}  // namespace tessera::test
