// The preview's side of a cleaning run: what a relic would have had done to
// it, and the relics the player unticked in a preview, which a run leaves.
#include "core/repo_cleaner/repo_cleaner.h"

namespace tessera {

// What _act would do, without doing it.
bool RepoCleaner::_note_preview(Walk& walk, const SettledFrame& look, RelicState state,
                                const ClassificationResult* result, const MatchResult* match) {
    PreviewEntry entry;
    entry.place = stats_.total_detected;
    entry.mode = walk.options.mode;
    entry.state = state;
    entry.affix_picture = look.frame->region(layout::AFFIX_AREA).clone();
    if (!result) {
        entry.group = PreviewGroup::SKIP;
    } else {
        entry.affixes = result->affixes;
        entry.reason = match->reason;
        switch (relic_action(walk.options.action, *match, state)) {
            case RelicAction::SELL:
                entry.group = PreviewGroup::SELL;
                break;
            case RelicAction::UNFAVOURITE_AND_SELL:
                entry.group = PreviewGroup::SELL;
                entry.action = "取消收藏后售出";
                break;
            case RelicAction::FAVOURITE:
                entry.group = PreviewGroup::FAVOURITE;
                break;
            case RelicAction::UNFAVOURITE:
                entry.action = "取消收藏";
                break;
            case RelicAction::KEEP:
                break;
        }
    }
    run_.log("[预览] 第 " + std::to_string(entry.place) +
             " 个遗物: " + preview_group_name(entry.group) +
             (entry.action.empty() ? "" : "（" + entry.action + "）"));
    preview_.push_back(std::move(entry));
    return _move(walk, "right") != KeySend::NOT_SENT;
}

bool RepoCleaner::_kept_by_player(const Walk& walk, const std::vector<AffixRecord>& affixes) {
    switch (match_kept(walk.plan.kept, stats_.total_detected, affixes)) {
        case KeptMatch::NONE:
            return false;
        case KeptMatch::EXACT:
            run_.log("预览中已取消勾选，保留该遗物");
            return true;
        case KeptMatch::PARTIAL:
            run_.log("该遗物与预览中取消勾选的遗物位置或词条相同（列表可能已变化），保留该遗物",
                     LogLevel::Warning);
            return true;
    }
    return false;
}

}  // namespace tessera
