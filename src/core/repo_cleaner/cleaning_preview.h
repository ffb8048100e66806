#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/ocr_engine/affix_classification.h"
#include "core/preset_manager/relic_mode.h"
#include "core/relic_detector/relic_states.h"
#include "core/utils/json_file.h"

// A preview walks the relic list as a cleaning run would, reading and judging
// every relic, and presses nothing but "right": its result says what the run
// would do with each relic, so that the player can keep some of them.
namespace tessera {

// What the run would do with a relic, as the player's list groups it.
enum class PreviewGroup { SELL, FAVOURITE, KEEP, SKIP };

// "将售出", "将收藏", "保留", "跳过".
const char* preview_group_name(PreviewGroup group);

struct PreviewEntry {
    int place = 0;      // 1-based, in the filtered list
    RelicMode mode = RelicMode::NORMAL;
    RelicState state = RelicState::UNKNOWN;
    std::vector<AffixRecord> affixes;
    PreviewGroup group = PreviewGroup::KEEP;
    // What the run would press beyond the group's own step, such as
    // "取消收藏后售出"; empty when nothing more.
    std::string action;
    // The preset label that wanted the relic ("通用_match", ...), or why none
    // did ("insufficient_matches", ...); empty for a skipped relic.
    std::string reason;
    cv::Mat affix_picture;  // the relic's affix area, 8-bit BGR
    // Unticked by the player: the run that follows keeps the relic as it is.
    bool ticked = true;
};

// A relic the player unticked in a preview: the run that follows keeps it.
struct KeptRelic {
    int place = 0;
    std::vector<std::string> affixes;  // the cleaned texts, sorted
};

// The reason as the player reads it: "符合预设: 通用", "符合预设的词条不足", ...
std::string preview_reason_text(const std::string& reason);

// The affix texts a kept relic is recognised by.
std::vector<std::string> kept_affix_texts(const std::vector<AffixRecord>& affixes);

// What a run is asked to do besides its options: only preview, or keep the
// relics the player unticked in a preview.
struct CleaningPlan {
    bool preview = false;
    std::vector<KeptRelic> kept;
};

// How a kept relic matches the relic the run reached: both its place and its
// affixes, or only one of them (the list changed since the preview; the
// relic is kept all the same, as the safe choice).
enum class KeptMatch { NONE, EXACT, PARTIAL };
KeptMatch match_kept(const std::vector<KeptRelic>& kept, int place,
                     const std::vector<AffixRecord>& affixes);

// The list as text for a spreadsheet: UTF-8 with a byte order mark, so that
// one on Windows opens it right, a header line, one relic a line.
std::string preview_csv(const std::vector<PreviewEntry>& entries);
// The list as JSON, without the pictures: {"relics": [...]}.
Json preview_to_json(const std::vector<PreviewEntry>& entries);
// The same as text, two-space indent.
std::string preview_json(const std::vector<PreviewEntry>& entries);

// The relics to keep: the unticked entries of a list.
std::vector<KeptRelic> kept_relics(const std::vector<PreviewEntry>& entries);
// The same from a list as preview_to_json writes it (a player may have
// unticked entries by hand, "ticked": false). Bounded: at most
// MAX_PREVIEW_RELICS entries of at most six affixes; fails when the text is
// not such a list.
inline constexpr std::size_t MAX_PREVIEW_RELICS = 5000;
Result<std::vector<KeptRelic>> kept_relics_from_json(const Json& list);

}  // namespace tessera
