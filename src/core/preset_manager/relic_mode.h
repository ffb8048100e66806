#pragma once

#include <optional>
#include <string_view>

namespace tessera {

// The two kinds of relic the game keeps apart: each has its own vocabulary,
// presets, filter and goods.
enum class RelicMode { NORMAL, DEEPNIGHT };

// Its name in files, on the command line and in JSON.
inline constexpr const char* relic_mode_key(RelicMode mode) {
    return mode == RelicMode::NORMAL ? "normal" : "deepnight";
}

inline std::optional<RelicMode> relic_mode_from_key(std::string_view key) {
    if (key == "normal")
        return RelicMode::NORMAL;
    if (key == "deepnight")
        return RelicMode::DEEPNIGHT;
    return std::nullopt;
}

// What the screens and the preview's export call it.
inline constexpr const char* relic_mode_name(RelicMode mode) {
    return mode == RelicMode::NORMAL ? "普通" : "深夜";
}

}  // namespace tessera
