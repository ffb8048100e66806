#include "core/preset_manager/preset_renames.h"

#include <algorithm>

namespace tessera {
namespace {

void rename_in(Preset& preset, const std::map<std::string, std::string>& renamed,
               std::vector<AffixRename>& done) {
    std::vector<std::string> affixes;
    affixes.reserve(preset.affixes.size());
    for (const std::string& affix : preset.affixes) {
        const auto it = renamed.find(affix);
        if (it == renamed.end()) {
            affixes.push_back(affix);
            continue;
        }
        const AffixRename rename{it->first, it->second};
        if (std::find(done.begin(), done.end(), rename) == done.end())
            done.push_back(rename);
        const bool held = std::find(preset.affixes.begin(), preset.affixes.end(), rename.to) !=
                              preset.affixes.end() ||
                          std::find(affixes.begin(), affixes.end(), rename.to) != affixes.end();
        if (!held)
            affixes.push_back(rename.to);
    }
    preset.affixes = std::move(affixes);
}

}  // namespace

std::vector<AffixRename> apply_renamed_affixes(PresetState& state,
                                               const std::map<std::string, std::string>& renamed) {
    std::vector<AffixRename> done;
    for (std::optional<Preset>* fixed :
         {&state.normal_general, &state.deepnight_general, &state.deepnight_blacklist}) {
        if (*fixed)
            rename_in(**fixed, renamed, done);
    }
    for (PresetList* list : {&state.normal_dedicated, &state.deepnight_dedicated}) {
        for (Preset& preset : *list)
            rename_in(preset, renamed, done);
    }
    return done;
}

std::string renamed_affixes_notice(const std::vector<AffixRename>& renames) {
    std::string line = "[信息] 预设词条已按游戏新版文本更新: ";
    for (size_t i = 0; i < renames.size(); ++i) {
        if (i > 0)
            line += ", ";
        line += renames[i].from + " -> " + renames[i].to;
    }
    return line;
}

}  // namespace tessera
