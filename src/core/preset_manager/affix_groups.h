#pragma once

#include <string>
#include <vector>

// The families the preset edit dialog lists a vocabulary in, so that a player
// finds an effect among several hundred by where it belongs. The rules read
// only the entry's own text, so they hold for the player's own entries too.
namespace tessera {

inline constexpr const char* AFFIX_GROUP_ATTRIBUTES = "属性";
inline constexpr const char* AFFIX_GROUP_ATTACK = "攻击力";
inline constexpr const char* AFFIX_GROUP_NEGATION = "减伤率";
inline constexpr const char* AFFIX_GROUP_RESISTANCE = "抵抗力";
inline constexpr const char* AFFIX_GROUP_RECOVERY = "恢复";
inline constexpr const char* AFFIX_GROUP_ART_GAUGE = "绝招量表";
inline constexpr const char* AFFIX_GROUP_SPELLS = "魔法与祷告";
inline constexpr const char* AFFIX_GROUP_STARTING = "出击时";
inline constexpr const char* AFFIX_GROUP_WEAPON_CLASS = "武器类别";
inline constexpr const char* AFFIX_GROUP_OTHER = "其他";

// The group of an entry, by the first rule that matches:
// - a leading "【角色】": that character's group, named by the prefix;
// - starting "出击时": what one sets out with (items, skills, weapon buffs);
// - "装备三把以上类别为" or starting "通过潜在能力": weapon classes;
// - "恢复" anywhere: recovery of HP, FP or stamina, on attack or otherwise;
// - "减伤率", then "抵抗力", then "攻击力" anywhere;
// - "绝招量表" anywhere;
// - ending, tier aside, in "魔法" or "祷告": spells and incantations;
// - words of two or three characters joined by "、", with a tier or after
//   "降低" (an attribute +1, a curse lowering two attributes): attributes, as
//   the game writes every other tiered effect as a phrase;
// - anything else: "其他".
// The broad word rules come after the narrow phrase rules, so that a weapon
// class effect raising attack power stays with the weapon classes.
std::string affix_group_of(const std::string& entry);

struct AffixGroup {
    std::string name;
    std::vector<std::string> entries;  // in the order given
};

// Every entry in its group, duplicates included. Groups come in a fixed order:
// the general families first, as they suit every character, then one group
// per character in the order the entries name them, then "其他". Groups
// without an entry are left out.
std::vector<AffixGroup> group_affixes(const std::vector<std::string>& entries);

}  // namespace tessera
