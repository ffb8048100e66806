#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <optional>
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

    // Runs the next start under a file-size limit (RLIMIT_FSIZE), with the
    // signal the limit raises as a program that set nothing would have it.
    void limit_file_size(std::uint64_t bytes) { file_size_limit_ = bytes; }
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
    std::optional<std::uint64_t> file_size_limit_;
};

// A presets file with the three fixed presets holding these affixes and no
// dedicated presets.
Json presets_file(const std::vector<std::string>& normal, const std::vector<std::string>& deep,
                  const std::vector<std::string>& blacklist);

// Effects of data/relic_effects.tsv the end-to-end fixtures are made of,
// named by what they do so that a fixture reads without the texts.
namespace effect {
inline constexpr std::int64_t VIGOR_3 = 7000002;
inline constexpr std::int64_t MIND_1 = 7000100;
inline constexpr std::int64_t ENDURANCE_1 = 7000200;
inline constexpr std::int64_t ENDURANCE_2 = 7000201;
inline constexpr std::int64_t STRENGTH_1 = 7000300;
inline constexpr std::int64_t STRENGTH_3 = 7000302;
inline constexpr std::int64_t DEXTERITY_1 = 7000400;
inline constexpr std::int64_t DEXTERITY_2 = 7000401;
inline constexpr std::int64_t INTELLIGENCE_2 = 7000501;
inline constexpr std::int64_t INTELLIGENCE_3 = 7000502;
inline constexpr std::int64_t FAITH_1 = 7000600;
inline constexpr std::int64_t FAITH_2 = 7000601;
inline constexpr std::int64_t ARCANE_2 = 7000701;
inline constexpr std::int64_t ARCANE_3 = 7000702;
inline constexpr std::int64_t PHYSICAL_ATTACK_1 = 7001401;
inline constexpr std::int64_t PHYSICAL_ATTACK_2 = 7001402;
inline constexpr std::int64_t HOLY_ATTACK = 7001800;
inline constexpr std::int64_t SLEEP_RESISTANCE = 7003200;
inline constexpr std::int64_t RUNES_ON_CRITICAL_HIT = 7031900;
inline constexpr std::int64_t HAMMER_ATTACK = 7331300;
inline constexpr std::int64_t FINDS_BALLISTAS = 6632600;
// Broken over their slot's two lines by the game.
inline constexpr std::int64_t RAIDER_SKILL_HIT_BOOSTS = 7031300;
inline constexpr std::int64_t REVENANT_ART_HEALS_ALLIES = 7010900;
// Deep of Night only: a tier no ordinary effect has, and a blessing that
// starts with a curse's first word.
inline constexpr std::int64_t PHYSICAL_ATTACK_3 = 6001400;
inline constexpr std::int64_t LESS_FP_COST_2 = 6610702;
// Curses.
inline constexpr std::int64_t LOWER_VIGOR = 6800000;
inline constexpr std::int64_t LOWER_DAMAGE_NEGATION = 6810100;
inline constexpr std::int64_t LOWER_FLASK_RECOVERY = 6840100;
inline constexpr std::int64_t CONTINUOUS_HP_LOSS = 6850500;
inline constexpr std::int64_t HURT_MORE_AFTER_DODGING = 6850700;
}  // namespace effect

// The screen texts of effects, one slot each.
Json shown_texts(const std::vector<std::int64_t>& ids);
// One Deep of Night slot: an effect with its curse on the line under it.
Json with_curse(std::int64_t id, std::int64_t curse);

// One relic of a simulator scenario.
Json scenario_relic(const std::string& state, Json affixes, const std::string& mode = "normal");
// The repository the cleaning runs end to end are checked against, on Linux
// and under Wine: thirteen relics of every state, ids 1 to 13 in order, ten
// normal and three Deep of Night, all with the game's texts. With
// known_presets() the right answer is known: a normal sell run sells 2, 5
// and 10.
Json known_repository();
Json known_presets();
// The statistics of that normal sell run.
Json known_sell_stats();
// The merchant's normal stock of the shop runs on Linux and under Wine, dealt
// in order to the bought relics, cycling: with known_presets() the first and
// fourth of every five qualify (two wanted affixes), the others do not.
Json known_normal_stock();

// The relic ids of the journal's events of one type ("sold", "kept", ...).
std::set<int> ids_of(const Json& journal, const std::string& type);

}  // namespace tessera::test
