#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <string>

#include "support/xvfb_session.h"

namespace tessera::test {

// A throwaway Wayland desktop: Weston on its headless back end with Xwayland,
// whose X display this session is. X programs started on it are XWayland
// windows inside Weston's frames, as a Proton game is on a Wayland desktop.
// The compositor gets a fresh runtime folder and socket, so parallel tests
// never collide.
class WestonSession : public XSession {
  public:
    WestonSession(int width = 1920, int height = 1080);
    ~WestonSession() override;

    QProcessEnvironment environment() const override;
    // Everything Weston wrote so far, for failure messages.
    std::string log();

  private:
    QTemporaryDir runtime_dir_;
    QProcess weston_;
    std::string log_;
};

}  // namespace tessera::test
