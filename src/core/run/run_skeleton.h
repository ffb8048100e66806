#pragma once

#include <functional>
#include <string>

namespace tessera {

class GameSession;
class RunContext;

// Time the player has to bring the game to the front.
inline constexpr int START_WAIT_SECONDS = 3;

// What a run says about itself to the skeleton, in the player's words.
struct RunPlan {
    // Logged before the window is looked for; empty: nothing.
    std::string lookup_line;
    // After "未找到游戏窗口": what the player does about it.
    std::string no_window_hint;
    // The start wait's line ("等待3秒，请切换到…"); empty: none.
    std::string start_wait_line;
    // Opens the line of an error that escapes the run ("清理过程出错").
    std::string error_prefix;
    // Time the player has to bring the game to the front; 0: none.
    int start_wait_seconds = START_WAIT_SECONDS;
    // Told the seconds left at each second of the start wait; may be empty.
    std::function<void(int seconds_left)> countdown;
};

// The run's own steps, each optional but the body.
struct RunSteps {
    std::function<void()> prepare;  // before the window is looked for
    std::function<void()> ready;    // the window found, before the start wait
    std::function<void()> body;     // the run's work
    std::function<void()> close;    // whatever ended the run, after the body
};

// The one course of every run: armed and begun, the game window found once
// (without it the run fails at once and nothing is looked at or pressed),
// the start wait, the body, an error that escapes it caught as the run's
// failure, the closing step, and the run ended with its outcome.
void run_skeleton(RunContext& run, GameSession& session, const RunPlan& plan,
                  const RunSteps& steps);

}  // namespace tessera
