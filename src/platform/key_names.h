#pragma once

#include <array>
#include <string_view>

namespace tessera::platform {

// Every key the automation sends. Each back end maps these names to its own
// codes; a name outside this list is refused.
inline constexpr std::array<std::string_view, 13> KEY_NAMES = {
    "right", "left", "up", "escape", "f", "m", "q", "1", "2", "3", "4", "f1", "f2"};

}  // namespace tessera::platform
