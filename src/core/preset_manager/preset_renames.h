#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/preset_manager/preset_file.h"

namespace tessera {

struct AffixRename {
    std::string from;
    std::string to;
    bool operator==(const AffixRename&) const = default;
};

// Gives every affix the game has since reworded (`renamed`: old entry -> the
// effect's current entry) its current text, in its place; where the preset
// already holds the current text, the old one just goes, so no preset names an
// effect twice. Other affixes stay as they are. The renames done, each once,
// in the order first met.
std::vector<AffixRename> apply_renamed_affixes(PresetState& state,
                                               const std::map<std::string, std::string>& renamed);

// The console line telling the player which texts changed.
std::string renamed_affixes_notice(const std::vector<AffixRename>& renames);

}  // namespace tessera
