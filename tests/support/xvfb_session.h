#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <optional>
#include <string>

namespace tessera::test {

// For QProcess::setChildProcessModifier: a child that must not outlive a
// test binary that crashed or was killed.
void die_with_parent();
// Terminates `process`, then kills it after a grace period.
void stop_process(QProcess& process);

// A throwaway X display for tests, on a server the session started itself.
// The server dies with the session, and with the test process even when that
// one crashes.
class XSession {
  public:
    virtual ~XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // False when the server could not be started; error() says why.
    bool ok() const { return !display_.empty(); }
    const std::string& error() const { return error_; }
    // The DISPLAY string, such as ":42"; empty when not running.
    const std::string& display() const { return display_; }
    // The calling environment with DISPLAY pointing here and Qt on xcb.
    virtual QProcessEnvironment environment() const;

    // Whole-screen grab (RGB888), or a null image on failure (always under
    // XWayland, whose root window cannot be read).
    QImage grab() const;
    // Runs a program (such as xdotool) against this display; true on exit code 0.
    bool run(const QString& program, const QStringList& args, int timeout_ms = 10000) const;

  protected:
    XSession() = default;
    // Waits until `name` accepts connections; sets display() or error().
    bool wait_until_open(const std::string& name, int timeout_ms);

    std::string display_;
    std::string error_;
};

// Xvfb. It picks a free display number itself (-displayfd), so parallel test
// binaries never collide.
class XvfbSession : public XSession {
  public:
    XvfbSession(int width = 1920, int height = 1080);
    ~XvfbSession() override;
    // The server's process id; 0 when it is not running.
    qint64 server_pid() const { return server_.processId(); }

  private:
    QProcess server_;
};

// A top-level window as the X server sees it.
struct XWindowInfo {
    unsigned long id = 0;
    std::string title;
    int x = 0;  // client origin in root coordinates
    int y = 0;
    int width = 0;
    int height = 0;
};

// First mapped window whose title contains `title_part` (UTF-8), searched through
// the whole window tree; absent when none.
std::optional<XWindowInfo> find_x_window(const std::string& display, const std::string& title_part);

// A child program (the game simulator, the app) run on an XSession. Stopped
// by the destructor whatever happened.
class XChildProcess {
  public:
    explicit XChildProcess(const XSession& session);
    ~XChildProcess();
    XChildProcess(const XChildProcess&) = delete;
    XChildProcess& operator=(const XChildProcess&) = delete;

    bool start(const QString& program, const QStringList& args);
    // Polls until a window whose title contains `title_part` is mapped, or the
    // timeout passes, or the child exits.
    std::optional<XWindowInfo> wait_for_window(const std::string& title_part,
                                               int timeout_ms = 15000);
    // Gives the window the keyboard focus; there is no window manager to do it.
    bool focus(const XWindowInfo& window) const;
    // As QProcess last saw it: without an event loop an exit shows only
    // after wait_for_exit.
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // True once the child has exited, within `timeout_ms`.
    bool wait_for_exit(int timeout_ms);
    // Terminates, then kills after a grace period. Safe to call twice.
    void stop();
    // Everything the child wrote to stdout and stderr so far, for failure messages.
    std::string output();

  private:
    const XSession& session_;
    QProcess process_;
    std::string output_;
};

}  // namespace tessera::test
