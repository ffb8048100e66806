#pragma once

#include <optional>
#include <string>

#include "platform/desktop.h"

// Finding the game's window among the desktop's and where its client area
// lies; no state, so every caller decides itself when to look again.
namespace tessera {

// The window whose title is the game's own, else one whose title mentions
// the game; of two equally good ones the upper. Absent, with a console line
// when the desktop could not list its windows, when there is none.
std::optional<platform::WindowInfo> find_game_window(platform::Desktop& desktop);

// The client area of `handle` in screen pixels; absent, with the console line
// of the step that failed, when it cannot be had or is empty (minimised).
std::optional<platform::ScreenRect> client_area_of(platform::Desktop& desktop,
                                                   platform::WindowHandle handle);

}  // namespace tessera
