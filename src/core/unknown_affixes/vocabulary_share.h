#pragma once

#include <string>
#include <vector>

#include "core/utils/result.h"

// One file that carries a player's own vocabularies and unknown-affix list to
// another player: JSON with "format" "tessera-vocabulary-share", "version" 1,
// "user_vocabulary" (an array of entries per mode) and "unknown_affixes" (the
// records with their pictures as base64 PNG in "image_png"). Presets do not
// travel in it, nor it with them.
namespace tessera {

class UnknownAffixStore;

inline constexpr const char* VOCABULARY_SHARE_FORMAT = "tessera-vocabulary-share";
inline constexpr int VOCABULARY_SHARE_VERSION = 1;

// Writes the file atomically.
Result<void> export_vocabulary_share(const std::string& path, const UnknownAffixStore& store);

struct VocabularyShareImport {
    int entries_added = 0;
    int entries_present = 0;  // already in a vocabulary here
    int unknown_added = 0;  // records new here, or newer than the one here
    std::vector<std::string> problems;  // one per part left out, for the player
};

// Adds what the file holds: new entries to the user vocabularies, records to
// the unknown list (newer sightings win). Everything already here stays. A
// record larger than the store reads back, or whose text is no affix line
// (is_affix_text by the mode's vocabulary), is left out with a problem. Fails,
// changing nothing, when the file is not read at all.
Result<VocabularyShareImport> import_vocabulary_share(const std::string& path,
                                                      UnknownAffixStore& store);

}  // namespace tessera
