#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/preset_manager/relic_mode.h"
#include "core/utils/json_file.h"

// The one representation of a relic's affixes, as the classified read returns
// it and as the relic record files store it.
namespace tessera {

struct AffixRecord {
    std::string text;          // equals cleaned_text in every record the engine returns
    std::string cleaned_text;  // the vocabulary entry; what presets and blacklists compare
    bool is_positive = true;
    bool is_unknown = false;
    double similarity = 0.0;
};

struct ClassificationResult {
    std::vector<AffixRecord> affixes;
    int positive_count = 0;
    int negative_count = 0;
    double recognition_time = 0.0;  // milliseconds of the last try
    bool success = false;
    std::optional<int> retry_count;  // absent in the empty result
    // The read texts (normalised) of the affixes that matched no vocabulary
    // entry, in reading order; they are in no count and not written out.
    std::vector<std::string> unknown_affixes;
};

// The signs the shipped vocabulary gives its entries: a Deep of Night affix
// is a curse exactly when the game lists it among the curses, whatever its
// first words ("减少专注值消耗" is a blessing, "闪避后的当下，…" a curse).
struct AffixSigns {
    std::unordered_set<std::string> positive;
    std::unordered_set<std::string> negative;
};

// Prefixes that make a Deep of Night affix negative, in test order; only for
// texts that no shipped list signs (a player's own entries).
inline constexpr std::array<std::string_view, 10> DEEPNIGHT_NEGATIVE_KEYWORDS = {
    "降低",   "减少",     "受到损伤",   "持续减少",     "累积",
    "闪避后", "连续闪避", "使用圣杯瓶", "血量没有全满", "濒死",
};

// Every normal affix is positive; in any other mode the shipped list that
// holds the text decides, and for a text of neither a negative keyword at
// the start makes it negative.
bool is_positive_affix(const std::string& cleaned_text, RelicMode mode,
                       const AffixSigns* signs = nullptr);

// Field order as written to the relic record files.
Json affix_to_json(const AffixRecord& affix);
// Missing or mistyped fields fall back to the defaults; "text" falls back to
// "cleaned_text" and the other way round.
AffixRecord affix_from_json(const Json& value);
Json classification_to_json(const ClassificationResult& result);

}  // namespace tessera
