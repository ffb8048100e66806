#pragma once

#include <optional>
#include <string_view>

namespace tessera {

// What a cleaning run is for: marking the unwanted relics for one sale at
// the end, or favouriting the wanted ones (and unfavouriting the unwanted).
enum class CleaningAction { SELL, FAVORITE };

// Its name on the command line and in the page's record files.
inline constexpr const char* cleaning_action_key(CleaningAction action) {
    return action == CleaningAction::SELL ? "sell" : "favorite";
}

inline std::optional<CleaningAction> cleaning_action_from_key(std::string_view key) {
    if (key == "sell")
        return CleaningAction::SELL;
    if (key == "favorite")
        return CleaningAction::FAVORITE;
    return std::nullopt;
}

}  // namespace tessera
