#pragma once

#include <string>

// The state of the selected relic as the detector tells it.
namespace tessera {

enum class RelicState {
    LIGHT,    // free: bright tile, no icon
    DARK_F,   // favourited (bookmark)
    DARK_E,   // equipped (cup)
    DARK_FE,  // equipped and favourited
    DARK_O,   // official: dark tile, no icon
    // No cursor or no tile was found, so nothing of the relic is known:
    // never sold, favourited or unfavourited.
    UNKNOWN,
};

// The state's code in the preview's export and the simulator's scenarios:
// "Light", "F", "E", "FE", "O" or "Unknown".
const char* relic_state_code(RelicState state);

// What the log, the preview and its export call a state ("自由售出" …).
std::string relic_state_name(RelicState state);

}  // namespace tessera
