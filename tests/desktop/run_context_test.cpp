// The run layer's rules: outcomes and arming before a thread starts.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "core/run/run_context.h"
#include "desktop/fake_desktop.h"

namespace tessera {
namespace {

class RunContextTest : public ::testing::Test {
  protected:
    void SetUp() override { run_.begin(); }

    test::FakeDesktop desktop_;
    std::atomic<bool> running_{false};
    RunContext run_{desktop_, nullptr, running_};
};

TEST_F(RunContextTest, OutcomeTellsFinishedStoppedAndFailedApart) {
    struct Case {
        const char* name;
        std::function<void(RunContext&, std::atomic<bool>&)> act;
        RunOutcome::Kind kind;
        std::string reason;
    };
    const Case cases[] = {
        {"ends on its own", [](RunContext&, std::atomic<bool>&) {}, RunOutcome::Kind::FINISHED, ""},
        {"player's stop", [](RunContext& r, std::atomic<bool>&) { r.request_stop(); },
         RunOutcome::Kind::STOPPED, ""},
        // A signal handler can only clear the flag.
        {"flag cleared from outside", [](RunContext&, std::atomic<bool>& f) { f.store(false); },
         RunOutcome::Kind::STOPPED, ""},
        {"failure", [](RunContext& r, std::atomic<bool>&) { r.fail("游戏窗口已关闭"); },
         RunOutcome::Kind::FAILED, "游戏窗口已关闭"},
        {"a failure after a stop is still a failure",
         [](RunContext& r, std::atomic<bool>&) {
             r.request_stop();
             r.fail("遗物筛选失败");
         },
         RunOutcome::Kind::FAILED, "遗物筛选失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_.arm();
        run_.begin();
        c.act(run_, running_);
        run_.end();
        EXPECT_EQ(run_.outcome().kind, c.kind);
        EXPECT_EQ(run_.outcome().reason, c.reason);
        EXPECT_FALSE(run_.is_running());
    }
}

TEST_F(RunContextTest, AStopBetweenArmingAndTheRunStartIsKept) {
    run_.end();
    run_.arm();
    run_.request_stop();  // the stop button, before the thread runs
    run_.begin();         // the run starting on its thread
    EXPECT_FALSE(run_.is_running());
    EXPECT_FALSE(run_.wait(3.0));
    run_.end();
    EXPECT_TRUE(run_.outcome().stopped());
}

}  // namespace
}  // namespace tessera
