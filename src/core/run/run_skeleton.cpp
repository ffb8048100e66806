#include "core/run/run_skeleton.h"

#include <exception>

#include "core/run/game_session.h"
#include "core/run/run_context.h"

namespace tessera {
namespace {

void fail_with(RunContext& run, const std::string& reason) {
    run.log(reason, LogLevel::Error);
    run.fail(reason);
}

// False when the run cannot start or was stopped before its work.
bool start(RunContext& run, GameSession& session, const RunPlan& plan, const RunSteps& steps) {
    if (steps.prepare)
        steps.prepare();
    if (!plan.lookup_line.empty())
        run.log(plan.lookup_line);
    if (!session.open()) {
        run.log("未找到游戏窗口", LogLevel::Error);
        if (!plan.no_window_hint.empty())
            run.log(plan.no_window_hint, LogLevel::Error);
        run.fail("未找到游戏窗口");
        return false;
    }
    if (steps.ready)
        steps.ready();
    if (!plan.start_wait_line.empty())
        run.log(plan.start_wait_line);
    for (int left = plan.start_wait_seconds; left > 0; --left) {
        if (plan.countdown)
            plan.countdown(left);
        if (!run.wait(1.0))
            return false;
    }
    return run.is_running();
}

}  // namespace

void run_skeleton(RunContext& run, GameSession& session, const RunPlan& plan,
                  const RunSteps& steps) {
    run.begin();
    const auto guarded = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& error) {
            fail_with(run, plan.error_prefix + ": " + error.what());
        } catch (...) {
            fail_with(run, plan.error_prefix + ": 未知错误");
        }
    };
    guarded([&] {
        if (start(run, session, plan, steps))
            steps.body();
    });
    if (steps.close)
        guarded(steps.close);
    run.end();
}

}  // namespace tessera
