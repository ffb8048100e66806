#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/preset_manager/preset.h"
#include "core/utils/json_file.h"

namespace tessera {

// Everything the presets file holds. An absent fixed preset stays absent: a
// file that lacks one (or holds null there) does not get the default back.
struct PresetState {
    std::optional<Preset> normal_general;
    std::optional<Preset> deepnight_general;
    PresetList normal_dedicated;
    PresetList deepnight_dedicated;
    std::optional<Preset> deepnight_blacklist;
};

// The state with the three fixed presets in their default form.
PresetState default_preset_state();

// The six-key document, "version" first, absent presets as null.
Json presets_to_json(const PresetState& state);

// Reads a document whose top level is an object, keeping whatever is
// readable: null or missing dedicated maps are empty, records that are not
// objects are dropped, broken fields fall back to their defaults. Each thing
// that had to be repaired is described in `problems` (may be null).
PresetState presets_from_json(const Json& document, std::vector<std::string>* problems);

// The top-level keys of a presets document that are present but hold the
// wrong JSON type (for checking a file before it replaces the user's presets).
std::vector<std::string> wrongly_typed_preset_keys(const Json& document);

}  // namespace tessera
