#include "core/repo_cleaner/cleaning_preview.h"

#include <algorithm>

#include "core/relic_detector/relic_states.h"
#include "core/repo_cleaner/repo_cleaner.h"

namespace tessera {
namespace {

// A field quoted when it holds what would split it: a comma, a quote or a
// line break; quotes inside are doubled.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string affix_list(const std::vector<AffixRecord>& affixes) {
    std::string text;
    for (const AffixRecord& affix : affixes) {
        if (!text.empty())
            text += "；";
        text += (affix.is_positive ? "" : "[负面] ") + affix.cleaned_text;
    }
    return text;
}

}  // namespace

std::string preview_reason_text(const std::string& reason) {
    static const std::string MATCH = "_match";
    if (reason == "single_positive")
        return "只有一条正面词条";
    if (reason == "blacklist_match")
        return "含黑名单词条";
    if (reason == "insufficient_matches")
        return "符合预设的词条不足";
    if (reason == "unknown_affix")
        return "有无法确认的词条";
    if (reason.size() > MATCH.size() &&
        reason.compare(reason.size() - MATCH.size(), MATCH.size(), MATCH) == 0)
        return "符合预设: " + reason.substr(0, reason.size() - MATCH.size());
    return reason;
}

const char* preview_group_name(PreviewGroup group) {
    switch (group) {
        case PreviewGroup::SELL:
            return "将售出";
        case PreviewGroup::FAVOURITE:
            return "将收藏";
        case PreviewGroup::KEEP:
            return "保留";
        case PreviewGroup::SKIP:
            return "跳过";
    }
    return "保留";
}

std::vector<std::string> kept_affix_texts(const std::vector<AffixRecord>& affixes) {
    std::vector<std::string> texts;
    for (const AffixRecord& affix : affixes)
        texts.push_back(affix.cleaned_text);
    std::sort(texts.begin(), texts.end());
    return texts;
}

KeptMatch match_kept(const std::vector<KeptRelic>& kept, int place,
                     const std::vector<AffixRecord>& affixes) {
    const std::vector<std::string> texts = kept_affix_texts(affixes);
    KeptMatch best = KeptMatch::NONE;
    for (const KeptRelic& relic : kept) {
        const bool same_place = relic.place == place;
        const bool same_affixes = relic.affixes == texts;
        if (same_place && same_affixes)
            return KeptMatch::EXACT;
        if (same_place || same_affixes)
            best = KeptMatch::PARTIAL;
    }
    return best;
}

std::string preview_csv(const std::vector<PreviewEntry>& entries) {
    std::string text = "\xEF\xBB\xBF";
    text += "位置,模式,状态,分组,操作,原因,词条\r\n";
    for (const PreviewEntry& entry : entries) {
        const std::vector<std::string> fields = {std::to_string(entry.place),
                                                 relic_mode_name(entry.mode),
                                                 relic_state_name(entry.state),
                                                 preview_group_name(entry.group),
                                                 entry.action,
                                                 preview_reason_text(entry.reason),
                                                 affix_list(entry.affixes)};
        for (std::size_t i = 0; i < fields.size(); ++i)
            text += (i ? "," : "") + csv_field(fields[i]);
        text += "\r\n";
    }
    return text;
}

Json preview_to_json(const std::vector<PreviewEntry>& entries) {
    Json list = Json::array();
    for (const PreviewEntry& entry : entries) {
        Json affixes = Json::array();
        for (const AffixRecord& affix : entry.affixes)
            affixes.push_back({{"text", affix.cleaned_text}, {"is_positive", affix.is_positive}});
        list.push_back({{"place", entry.place},
                        {"mode", relic_mode_key(entry.mode)},
                        {"state", relic_state_code(entry.state)},
                        {"state_name", relic_state_name(entry.state)},
                        {"group", preview_group_name(entry.group)},
                        {"action", entry.action},
                        {"reason", entry.reason},
                        {"reason_text", preview_reason_text(entry.reason)},
                        {"affixes", std::move(affixes)},
                        {"ticked", entry.ticked}});
    }
    return Json{{"relics", std::move(list)}};
}

std::string preview_json(const std::vector<PreviewEntry>& entries) {
    // Texts the recogniser could not make sense of are replaced, not refused.
    return preview_to_json(entries).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::vector<KeptRelic> kept_relics(const std::vector<PreviewEntry>& entries) {
    std::vector<KeptRelic> kept;
    for (const PreviewEntry& entry : entries) {
        if (!entry.ticked)
            kept.push_back({entry.place, kept_affix_texts(entry.affixes)});
    }
    return kept;
}

Result<std::vector<KeptRelic>> kept_relics_from_json(const Json& list) {
    const auto fail = [](const std::string& why) {
        return Result<std::vector<KeptRelic>>::fail(why);
    };
    if (!list.is_object() || !list.contains("relics") || !list["relics"].is_array())
        return fail("不是预览列表：缺少 \"relics\" 数组");
    const Json& relics = list["relics"];
    if (relics.size() > MAX_PREVIEW_RELICS)
        return fail("预览列表过长（超过 " + std::to_string(MAX_PREVIEW_RELICS) + " 个遗物）");
    std::vector<KeptRelic> kept;
    for (std::size_t i = 0; i < relics.size(); ++i) {
        const Json& relic = relics[i];
        const std::string where = "第 " + std::to_string(i + 1) + " 个遗物";
        if (!relic.is_object() || !relic.contains("place") || !relic["place"].is_number_integer() ||
            !relic.contains("affixes") || !relic["affixes"].is_array())
            return fail(where + "缺少 \"place\" 或 \"affixes\"");
        // Anything but true or false is not a list we wrote: refused, not guessed.
        if (relic.contains("ticked") && !relic["ticked"].is_boolean())
            return fail(where + "的 \"ticked\" 必须是 true 或 false");
        if (relic.value("ticked", true))
            continue;
        const long long place = relic["place"].get<long long>();
        if (place < 1 || place > 100000 || relic["affixes"].size() > 6)
            return fail(where + "的位置或词条数超出范围");
        std::vector<AffixRecord> affixes;
        for (const Json& affix : relic["affixes"]) {
            if (!affix.is_object() || !affix.contains("text") || !affix["text"].is_string())
                return fail(where + "的词条缺少 \"text\"");
            affixes.push_back({"", affix["text"].get<std::string>(), true, false, 1.0});
        }
        kept.push_back({int(place), kept_affix_texts(affixes)});
    }
    return Result<std::vector<KeptRelic>>::ok(std::move(kept));
}

}  // namespace tessera
