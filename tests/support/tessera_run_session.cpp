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
    process_.setProcessEnvironment(x_.environment());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setWorkingDirectory(root_.path());
    process_.start(QString::fromStdString(run_.string()), QStringList{command} << args);
    process_.waitForStarted();
}

bool TesseraRunSession::wait_for_output(const std::string& line, int timeout_ms) {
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

void TesseraRunSession::signal(int number) {
    ::kill(pid_t(process_.processId()), number);
}

RunOutput TesseraRunSession::finish(int timeout_ms) {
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

}  // namespace tessera::test
