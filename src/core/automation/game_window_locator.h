#pragma once

#include <optional>
#include <string>

#include "platform/desktop.h"

// Finding the game's window among the desktop's and where its client area
// lies; no state, so every caller decides itself when to look again.
namespace tessera {

// What the game's window says it belongs to: WM_CLASS under Proton on Linux,
// the executable's name on Windows.
inline constexpr const char* GAME_WINDOW_CLASS = "steam_app_2622380";
inline constexpr const char* GAME_EXECUTABLE = "nightreign.exe";

struct GameWindow {
    platform::WindowInfo info;
    std::string rule;  // why this window, in words for the log
};

// The game's window, by the strongest rule that finds one: the game's own
// program (GAME_WINDOW_CLASS, GAME_EXECUTABLE), then the game's exact title,
// then a title that mentions the game on a window that is no browser or other
// known program; of two equally good ones the upper. Absent, with a console
// line when the desktop could not list its windows, when there is none: a
// browser tab about the game is never taken for it.
std::optional<GameWindow> find_game_window(platform::Desktop& desktop);

// The client area of `handle` in screen pixels; absent, with the console line
// of the step that failed, when it cannot be had or is empty (minimised).
std::optional<platform::ScreenRect> client_area_of(platform::Desktop& desktop,
                                                   platform::WindowHandle handle);

}  // namespace tessera
