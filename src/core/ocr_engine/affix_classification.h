#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Prefixes that make a Deep of Night affix negative, in test order.
inline constexpr std::array<std::string_view, 10> DEEPNIGHT_NEGATIVE_KEYWORDS = {
    "降低",   "减少",     "受到损伤",   "持续减少",     "累积",
    "闪避后", "连续闪避", "使用圣杯瓶", "血量没有全满", "濒死",
};

// Every "normal" affix is positive; in any other mode a negative keyword at
// the start makes it negative.
bool is_positive_affix(const std::string& cleaned_text, const std::string& mode);

// Field order as written to the relic record files.
Json affix_to_json(const AffixRecord& affix);
// Missing or mistyped fields fall back to the defaults; "text" falls back to
// "cleaned_text" and the other way round.
AffixRecord affix_from_json(const Json& value);
Json classification_to_json(const ClassificationResult& result);

}  // namespace tessera
