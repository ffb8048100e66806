// The run layer's rules: outcomes, arming before a thread starts, and log
// lines that reach the log file.
#include "core/run/run_context.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "desktop/fake_desktop.h"
#include "platform/log.h"
#include "support/console_capture.h"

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

// A page shows the lines of its run and the console prints those of a run
// without one; either way the log file gets each line once, at its level.
TEST_F(RunContextTest, EveryLineReachesTheLogFileOnceWhereverItIsShown) {
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path file =
        std::filesystem::path(dir.path().toStdString()) / "logs" / "tessera.log";
    platform::open_log_file(file);
    std::vector<std::string> shown;
    test::ConsoleCapture console;

    run_.set_log_callback([&shown](const std::string& message, LogLevel level) {
        shown.push_back("[" + std::string(platform::log_level_name(level)) + "] " + message);
    });
    run_.log("游戏窗口不在前台，已暂停发送按键", LogLevel::Warning);
    run_.log("判断结果: 已勾选", LogLevel::Debug);
    EXPECT_EQ(shown, (std::vector<std::string>{"[WARNING] 游戏窗口不在前台，已暂停发送按键",
                                               "[DEBUG] 判断结果: 已勾选"}));
    EXPECT_EQ(console.take(), "") << "a page's lines are not printed";

    run_.set_log_callback({});
    run_.log("清理已完成", LogLevel::Success);
    EXPECT_EQ(console.take(), "[SUCCESS] 清理已完成\n");
    platform::close_log_file();

    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> filed;
    for (std::string line; std::getline(in, line);)
        filed.push_back(line.substr(24));  // after the time
    EXPECT_EQ(filed, (std::vector<std::string>{"WARNING 游戏窗口不在前台，已暂停发送按键",
                                               "DEBUG   判断结果: 已勾选", "SUCCESS 清理已完成"}));
}

}  // namespace
}  // namespace tessera
