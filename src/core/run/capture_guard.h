#pragma once

#include <string>

#include "core/automation/frame.h"
#include "core/automation/frame_checks.h"
#include "platform/desktop.h"

namespace tessera {

class RunContext;

// How a run reads the game window, from its start to its end. At the start
// the desktop chooses the capture method (the player's setting, or the
// first that works) and the run's log says which and why the others were
// passed over; then every look is checked (FrameWatch). A window that cannot
// be read, or a game that cannot receive keys, fails the run with what the
// player can try, and with the picture that was read.
class CaptureGuard {
  public:
    // At the run's start, once its window is known.
    void start(RunContext& run, platform::WindowHandle window);
    // Each key or click sent to the game.
    void input_sent() { ++inputs_; }
    // False, with the run failed, when `frame` shows that the capture no
    // longer reads the game; false from then on, said once.
    bool check(RunContext& run, const Frame& frame);

    // The method chosen at the start, by its player's name.
    const std::string& method() const { return method_; }

  private:
    std::string method_;
    FrameWatch watch_;
    int inputs_ = 0;
    bool failed_ = false;
};

// What the player can do about frames that cannot be read.
inline constexpr char CAPTURE_ADVICE[] =
    "请在设置中换一种截图方式，或将游戏改为无边框窗口模式，或在 Windows 设置（系统 > 屏幕 > "
    "显示卡）中关闭“窗口化游戏优化”";

}  // namespace tessera
