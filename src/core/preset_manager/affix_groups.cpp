#include "core/preset_manager/affix_groups.h"

#include <algorithm>
#include <map>

#include "core/ocr_engine/utf8_text.h"

namespace tessera {
namespace {

bool starts_with(std::u32string_view text, std::u32string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::u32string_view text, std::u32string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool contains(std::u32string_view text, std::u32string_view part) {
    return text.find(part) != std::u32string_view::npos;
}

// The entry without a trailing "+N" (entries hold ASCII tiers).
std::u32string_view without_tier(std::u32string_view text, bool* had_tier) {
    size_t digits = text.size();
    while (digits > 0 && text[digits - 1] >= U'0' && text[digits - 1] <= U'9')
        --digits;
    *had_tier = digits < text.size() && digits > 0 && text[digits - 1] == U'+';
    return *had_tier ? text.substr(0, digits - 1) : text;
}

bool is_attribute(std::u32string_view text) {
    bool tier = false;
    std::u32string_view words = without_tier(text, &tier);
    const bool lowered = starts_with(words, U"降低");
    if (lowered)
        words.remove_prefix(2);
    if (!tier && !lowered)
        return false;
    for (;;) {
        const size_t comma = words.find(U'、');
        const size_t length = std::min(comma, words.size());
        if (length < 2 || length > 3)
            return false;
        if (comma == std::u32string_view::npos)
            return true;
        words.remove_prefix(comma + 1);
    }
}

std::string character_prefix(std::u32string_view text) {
    const size_t close = text.find(U'】');
    return starts_with(text, U"【") && close != std::u32string_view::npos
               ? u32_to_utf8(text.substr(0, close + 1))
               : std::string();
}

}  // namespace

std::string affix_group_of(const std::string& entry) {
    const std::u32string text = utf8_to_u32(entry);
    if (std::string character = character_prefix(text); !character.empty())
        return character;
    if (starts_with(text, U"出击时"))
        return AFFIX_GROUP_STARTING;
    if (contains(text, U"装备三把以上类别为") || starts_with(text, U"通过潜在能力"))
        return AFFIX_GROUP_WEAPON_CLASS;
    if (contains(text, U"恢复"))
        return AFFIX_GROUP_RECOVERY;
    if (contains(text, U"减伤率"))
        return AFFIX_GROUP_NEGATION;
    if (contains(text, U"抵抗力"))
        return AFFIX_GROUP_RESISTANCE;
    if (contains(text, U"攻击力"))
        return AFFIX_GROUP_ATTACK;
    if (contains(text, U"绝招量表"))
        return AFFIX_GROUP_ART_GAUGE;
    bool tier = false;
    const std::u32string_view base = without_tier(text, &tier);
    if (ends_with(base, U"魔法") || ends_with(base, U"祷告"))
        return AFFIX_GROUP_SPELLS;
    if (is_attribute(text))
        return AFFIX_GROUP_ATTRIBUTES;
    return AFFIX_GROUP_OTHER;
}

std::vector<AffixGroup> group_affixes(const std::vector<std::string>& entries) {
    std::vector<AffixGroup> groups;
    for (const char* family :
         {AFFIX_GROUP_ATTRIBUTES, AFFIX_GROUP_ATTACK, AFFIX_GROUP_NEGATION, AFFIX_GROUP_RESISTANCE,
          AFFIX_GROUP_RECOVERY, AFFIX_GROUP_ART_GAUGE, AFFIX_GROUP_SPELLS, AFFIX_GROUP_STARTING,
          AFFIX_GROUP_WEAPON_CLASS}) {
        groups.push_back({family, {}});
    }
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < groups.size(); ++i)
        index.emplace(groups[i].name, i);
    std::vector<std::string> other;
    for (const std::string& entry : entries) {
        const std::string name = affix_group_of(entry);
        if (name == AFFIX_GROUP_OTHER) {
            other.push_back(entry);
            continue;
        }
        auto [at, added] = index.emplace(name, groups.size());
        if (added)
            groups.push_back({name, {}});  // a character, in the order first named
        groups[at->second].entries.push_back(entry);
    }
    groups.push_back({AFFIX_GROUP_OTHER, std::move(other)});
    std::erase_if(groups, [](const AffixGroup& group) { return group.entries.empty(); });
    return groups;
}

}  // namespace tessera
