#include "support/weston_session.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <atomic>

namespace tessera::test {
namespace {

std::atomic<int> session_count{0};

}  // namespace

WestonSession::WestonSession(int width, int height) {
    if (!runtime_dir_.isValid()) {
        error_ = "无法创建临时目录";
        return;
    }
    // Wayland refuses a runtime folder that others may enter.
    QFile::setPermissions(runtime_dir_.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Weston binds its X socket there but, unlike Xvfb, does not make the folder.
    mkdir("/tmp/.X11-unix", 01777);

    const QString socket = QString("tessera-%1-%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(session_count.fetch_add(1));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime_dir_.path());
    env.remove("WAYLAND_DISPLAY");
    env.remove("DISPLAY");
    weston_.setProcessEnvironment(env);
    weston_.setProgram("weston");
    // --idle-time=0: the desktop shell would lock the screen after five idle
    // minutes and hide every window.
    weston_.setArguments({"--backend=headless-backend.so", "--xwayland", "--socket=" + socket,
                          QString("--width=%1").arg(width), QString("--height=%1").arg(height),
                          "--idle-time=0"});
    weston_.setChildProcessModifier(die_with_parent);
    weston_.setProcessChannelMode(QProcess::MergedChannels);
    weston_.start();
    if (!weston_.waitForStarted(5000)) {
        error_ = "weston 无法启动: " + weston_.errorString().toStdString();
        return;
    }
    // Weston opens the X socket itself and starts Xwayland on the first
    // connection, so the log line comes before Xwayland runs.
    const QRegularExpression listening("xserver listening on display (:\\d+)");
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000 && weston_.state() != QProcess::NotRunning) {
        weston_.waitForReadyRead(200);
        log_ += weston_.readAll().toStdString();
        const auto match = listening.match(QString::fromStdString(log_));
        if (match.hasMatch()) {
            wait_until_open(match.captured(1).toStdString(), 15000);
            return;
        }
    }
    error_ = "weston 未报告 X 显示: " + log();
}

WestonSession::~WestonSession() {
    stop_process(weston_);
}

QProcessEnvironment WestonSession::environment() const {
    QProcessEnvironment env = XSession::environment();
    env.insert("XDG_RUNTIME_DIR", runtime_dir_.path());
    return env;
}

std::string WestonSession::log() {
    log_ += weston_.readAll().toStdString();
    return log_;
}

}  // namespace tessera::test
