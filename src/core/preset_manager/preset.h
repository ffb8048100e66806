#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/utils/json_file.h"

namespace tessera {

inline constexpr const char* PRESET_TYPE_NORMAL_WHITELIST = "normal_whitelist";
inline constexpr const char* PRESET_TYPE_DEEPNIGHT_WHITELIST = "deepnight_whitelist";
inline constexpr const char* PRESET_TYPE_DEEPNIGHT_BLACKLIST = "deepnight_blacklist";

// A named list of wanted (or, for the blacklist, unwanted) affixes. Plain
// value: the store hands out copies, so a run keeps the presets it started with.
struct Preset {
    std::string id;
    std::string name;
    std::string type;
    std::vector<std::string> affixes;  // vocabulary entries, in the order chosen
    bool is_general = false;
    bool is_active = true;

    bool operator==(const Preset&) const = default;
};

// Dedicated presets of one mode in creation order; each preset's id is its key.
using PresetList = std::vector<Preset>;

// The preset filed under `id`, or nullptr.
const Preset* find_preset(const PresetList& presets, const std::string& id);

// The record as one JSON object, keys in file order.
Json preset_to_json(const Preset& preset);

// Reads a record leniently: a field that is missing or of the wrong type takes
// its value from `fallback`, and affixes that are not strings are dropped, so a
// hand-edited file still yields every preset it can. The caller decides the id.
Preset preset_from_json(const Json& object, const Preset& fallback);

// The three presets the store always starts with.
Preset default_normal_general();
Preset default_deepnight_general();
Preset default_deepnight_blacklist();

}  // namespace tessera
