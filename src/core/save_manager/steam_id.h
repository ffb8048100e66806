#pragma once

#include <algorithm>
#include <string>

namespace tessera {

// Steam IDs name folders, so only decimal digits are accepted as one.
inline bool is_steam_id(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace tessera
