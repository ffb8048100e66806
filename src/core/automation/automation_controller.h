#pragma once

#include <string>

namespace tessera {

class RunContext;

// Key presses and pointer moves with the waits the callers name, through a
// run's context: waits see a stop, keys and clicks reach only the active game.
class AutomationController {
  public:
    explicit AutomationController(RunContext& run) : run_(run) {}

    // One press and release, then `duration` seconds of waiting.
    void press_key(const std::string& key, double duration = 0.1);
    void move_mouse(int x, int y);
    // Pointer move, 0.1 s, left click. Only "left" exists.
    void click(int x, int y, const std::string& button = "left");
    void sleep(double seconds);

  private:
    RunContext& run_;
};

}  // namespace tessera
