#pragma once

#include <string>

// The state of the selected relic as the detector tells it.
namespace tessera {

inline constexpr const char* RELIC_STATE_LIGHT = "Light";  // free: bright tile, no icon
inline constexpr const char* RELIC_STATE_DARK_F = "F";     // favourited (bookmark)
inline constexpr const char* RELIC_STATE_DARK_E = "E";     // equipped (cup)
inline constexpr const char* RELIC_STATE_DARK_FE = "FE";   // equipped and favourited
inline constexpr const char* RELIC_STATE_DARK_O = "O";     // official: dark tile, no icon
// No cursor was found, so nothing of the relic is known: never sold,
// favourited or unfavourited.
inline constexpr const char* RELIC_STATE_UNKNOWN = "Unknown";

// What the log, the preview and its export call a state ("自由售出" …); a
// code it does not know is shown as it is.
std::string relic_state_name(const std::string& state);

}  // namespace tessera
