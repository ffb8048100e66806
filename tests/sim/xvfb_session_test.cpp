#include "support/xvfb_session.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cerrno>
#include <csignal>

namespace tessera::test {
namespace {

bool process_alive(pid_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
}

bool display_answers(const std::string& display) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display));
    probe.setProcessEnvironment(env);
    probe.start("xdpyinfo", {});
    return probe.waitForFinished(5000) && probe.exitCode() == 0;
}

TEST(XvfbSession, StartsOnFreeDisplaysAndStopsWithItsOwner) {
    pid_t first_server = 0;
    {
        XvfbSession first(1280, 720);
        ASSERT_TRUE(first.ok()) << first.error();
        XvfbSession second(640, 480);
        ASSERT_TRUE(second.ok()) << second.error();
        EXPECT_NE(first.display(), second.display());
        EXPECT_TRUE(display_answers(first.display()));
        EXPECT_EQ(first.grab().size(), QSize(1280, 720));
        first_server = pid_t(first.server_pid());
        EXPECT_TRUE(process_alive(first_server));
    }
    // Another test's server may take the display number at once: what must
    // be gone is this session's own server.
    EXPECT_FALSE(process_alive(first_server)) << "Xvfb still runs after its session ended";
}

// xev stands in for any titled X client: found by a part of its title, given
// the focus, it receives XTest keys, and it is gone after stop().
TEST(XvfbSession, ChildWindowIsFoundFocusedAndStopped) {
    XvfbSession x(800, 600);
    ASSERT_TRUE(x.ok()) << x.error();
    XChildProcess child(x);
    ASSERT_TRUE(child.start("xev", {"-name", "ELDEN RING NIGHTREIGN probe", "-event", "keyboard"}));
    EXPECT_FALSE(find_x_window(x.display(), "no such title"));
    const auto window = child.wait_for_window("NIGHTREIGN");
    ASSERT_TRUE(window) << child.output();
    EXPECT_EQ(window->title, "ELDEN RING NIGHTREIGN probe");
    EXPECT_GT(window->width, 0);

    ASSERT_TRUE(child.focus(*window));
    ASSERT_TRUE(x.run("xdotool", {"key", "F2"}));
    QElapsedTimer timer;
    timer.start();
    while (child.output().find("F2") == std::string::npos && timer.elapsed() < 5000) {
        child.wait_for_window("never", 50);
    }
    EXPECT_NE(child.output().find("(keysym 0xffbf, F2)"), std::string::npos) << child.output();

    child.stop();
    EXPECT_FALSE(child.running());
    EXPECT_FALSE(find_x_window(x.display(), "NIGHTREIGN"));
}

}  // namespace
}  // namespace tessera::test
