#include "support/tessera_run_session.h"

#include <signal.h>

#include <fstream>

#include "support/installed_layout.h"

namespace tessera::test {

TesseraRunSession::TesseraRunSession(int width, int height, Json scenario, const Json& preset_file)
    : x_(width + 160, height + 80), sim_(x_) {
    const std::filesystem::path root = root_.path().toStdString();
    run_ = make_installed_layout(root, TESSERA_RUN_PATH);
    std::ofstream(root / "data" / "presets.json") << preset_file.dump(2);
    scenario["client_size"] = {width, height};
    scenario["input_latency_ms"] = 30;
    if (!sim_.start(scenario.dump()))
        error_ = sim_.error();
}

void TesseraRunSession::start(const QString& command, const QStringList& args) {
    QProcess& process = process_.process();
    process.setProcessEnvironment(x_.environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(root_.path());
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
    const JsonReadResult parsed =
        parse_json_text(output_.substr(last == std::string::npos ? 0 : last + 1));
    out.result = parsed.ok() ? parsed.value : Json();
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

Json known_repository() {
    return {
        {"start_screen", "ritual"},
        {"sell_tab_presses", 1},
        {"sort_dialog_first", true},
        {"filter", {{"normal", false}, {"deepnight", false}}},
        {"relics",
         {
             scenario_relic("Light", {"提升物理攻击力+2", "生命力+3"}),            // 1 qualified
             scenario_relic("Light", {"灵巧+1", "信仰+1"}),                        // 2
             scenario_relic("F", {"智力+2", "信仰+2"}),                            // 3
             scenario_relic("E", {"力气+1", "耐力+1"}),                            // 4
             scenario_relic("Light", {"提升物理攻击力+2", "耐力+2"}),              // 5 single match
             scenario_relic("FE", {"感应+2", "精神+1"}),                           // 6
             scenario_relic("O", {"提升物理攻击力+2", "生命力+3"}),                // 7
             scenario_relic("Light", {"生命力+3", "提升物理攻击力+2", "感应+3"}),  // 8 qualified
             scenario_relic("F", {"生命力+3", "提升物理攻击力+2"}),                // 9 qualified
             scenario_relic("Light", {"力气+3", "智力+3"}),                        // 10
             scenario_relic("Light", {{"提升物理攻击力+1", "降低最大血量"}, "耐力+2"},
                            "deepnight"),  // 11
             scenario_relic("Light",
                            {{"提升圣属性攻击力", "减少圣杯瓶的恢复量"}, "感应+2", "灵巧+2"},
                            "deepnight"),                             // 12
             scenario_relic("F", {"感应+2", "灵巧+2"}, "deepnight"),  // 13
         }}};
}

Json known_sell_stats() {
    return {{"total_detected", 10}, {"qualified", 2}, {"unqualified", 3},
            {"skipped", 5},         {"sold", 3},      {"favorited", 0},
            {"unfavorited", 0}};
}

Json known_presets() {
    return test::presets_file({"提升物理攻击力+2", "生命力+3"}, {"感应+2", "灵巧+2"},
                              {"降低最大血量"});
}

}  // namespace tessera::test
