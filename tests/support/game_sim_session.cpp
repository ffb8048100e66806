#include "support/game_sim_session.h"

#include <QElapsedTimer>
#include <QThread>
#include <fstream>

namespace tessera::test {

GameSimSession::GameSimSession(const XSession& x) : x_(x), process_(x) {}

QString GameSimSession::executable() {
    return TESSERA_GAME_SIM_PATH;
}

std::string GameSimSession::journal_path() const {
    return dir_.filePath("journal.json").toStdString();
}

bool GameSimSession::start(const std::string& scenario_json, const QStringList& extra_args) {
    if (!x_.ok()) {
        error_ = "no X server: " + x_.error();
        return false;
    }
    const QString scenario = dir_.filePath("scenario.json");
    std::ofstream(scenario.toStdString()) << scenario_json;
    QStringList args = {"--scenario", scenario, "--journal",
                        QString::fromStdString(journal_path())};
    args << extra_args;
    if (!process_.start(executable(), args)) {
        error_ = "simulator did not start: " + executable().toStdString();
        return false;
    }
    auto window = process_.wait_for_window("NIGHTREIGN");
    if (!window) {
        error_ = "no simulator window: " + process_.output();
        return false;
    }
    window_ = *window;
    process_.focus(window_);
    return true;
}

GameSimSession::Json GameSimSession::journal() const {
    std::ifstream in(journal_path());
    if (!in)
        return Json::object();
    try {
        return Json::parse(in);
    } catch (const std::exception&) {
        // Replaced atomically, so a parse error means not written yet.
        return Json::object();
    }
}

std::optional<GameSimSession::Json> GameSimSession::wait_for(
    const std::function<bool(const Json&)>& done, int timeout_ms) const {
    QElapsedTimer timer;
    timer.start();
    do {
        const Json now = journal();
        if (!now.empty() && done(now))
            return now;
        QThread::msleep(30);
    } while (timer.elapsed() < timeout_ms);
    return std::nullopt;
}

int GameSimSession::count(const Json& journal, const std::string& type) {
    int n = 0;
    if (!journal.contains("events"))
        return 0;
    for (const Json& e : journal["events"])
        n += e.value("type", "") == type;
    return n;
}

}  // namespace tessera::test
