#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/utils/json_file.h"
#include "support/game_sim_session.h"
#include "support/xvfb_session.h"

namespace tessera::test {

// What a finished tessera-run printed.
struct RunOutput {
    int exit_code = -1;
    std::string text;
    Json result;  // the last line
    bool contains(const std::string& line) const { return text.find(line) != std::string::npos; }
};

// A running tessera-run, on Linux or under Wine, and what it printed so far.
class RunProcess {
  public:
    QProcess& process() { return process_; }
    // Waits for `line` in the output; false after the timeout or at the end.
    bool wait_for_output(const std::string& line, int timeout_ms);
    RunOutput finish(int timeout_ms);

  private:
    QProcess process_;
    std::string output_;
};

// The game simulator on a throwaway Xvfb and one installed tessera-run beside
// it, for end-to-end runs: the presets file is written into the installed
// layout, the scenario gets the client size and a short input latency.
class TesseraRunSession {
  public:
    TesseraRunSession(int width, int height, Json scenario, const Json& preset_file);

    // Empty when the simulator came up.
    const std::string& error() const { return error_; }
    GameSimSession& sim() { return sim_; }
    const std::string& display() const { return x_.display(); }
    const QTemporaryDir& root() const { return root_; }

    // Starts `tessera-run command args...`.
    void start(const QString& command, const QStringList& args);
    // Waits for `line` in the output; false after the timeout or at the end.
    bool wait_for_output(const std::string& line, int timeout_ms = 60000) {
        return process_.wait_for_output(line, timeout_ms);
    }
    void signal(int number);
    // A key press on the X server, to whichever window has the keyboard.
    bool press(const QString& key) { return x_.run("xdotool", {"key", key}); }
    RunOutput finish(int timeout_ms = 120000) { return process_.finish(timeout_ms); }
    RunOutput run(const QString& command, const QStringList& args) {
        start(command, args);
        return finish();
    }

  private:
    XvfbSession x_;
    GameSimSession sim_;
    QTemporaryDir root_;
    std::filesystem::path run_;
    RunProcess process_;
    std::string error_;
};

// A presets file with the three fixed presets holding these affixes and no
// dedicated presets.
Json presets_file(const std::vector<std::string>& normal, const std::vector<std::string>& deep,
                  const std::vector<std::string>& blacklist);

// One relic of a simulator scenario.
Json scenario_relic(const std::string& state, Json affixes, const std::string& mode = "normal");
// The repository the cleaning runs end to end are checked against, on Linux
// and under Wine: thirteen relics of every state, ids 1 to 13 in order, ten
// normal and three Deep of Night. With known_presets() the right answer is
// known: a normal sell run sells 2, 5 and 10.
Json known_repository();
Json known_presets();
// The statistics of that normal sell run.
Json known_sell_stats();

// The relic ids of the journal's events of one type ("sold", "kept", ...).
std::set<int> ids_of(const Json& journal, const std::string& type);

}  // namespace tessera::test
