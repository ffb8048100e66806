#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tessera::platform {

// Keys a stop key may be: function keys the automation never sends.
inline constexpr std::array<std::string_view, 10> STOP_KEY_NAMES = {
    "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
inline constexpr char DEFAULT_STOP_KEY[] = "F12";

bool is_stop_key_name(std::string_view name);

// A key that works whichever window has the keyboard: while the bot drives
// the game, the game has it, and the window's stop button is out of reach.
class StopKey {
  public:
    virtual ~StopKey() = default;

    // Grabs `key` (one of STOP_KEY_NAMES), letting go of any key held before,
    // and calls `on_press` on a thread of its own at each press. Returns an
    // error text, empty once grabbed (for instance when another program
    // holds the key).
    std::string start(const std::string& key, std::function<void()> on_press);
    // Lets the key go; no call of `on_press` follows. Safe to call twice.
    virtual void stop() = 0;

  protected:
    // The back end's grab of a key already known to be a stop key.
    virtual std::string _grab(const std::string& key, std::function<void()> on_press) = 0;
};

// The back end this build was made for.
std::unique_ptr<StopKey> create_native_stop_key();

}  // namespace tessera::platform
