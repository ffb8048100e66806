#include "support/game_text.h"

#include <gtest/gtest.h>

#include "core/utils/path_text.h"
#include "support/temp_roots.h"

namespace tessera::test {

const EffectCatalogue& game_effects() {
    static const EffectCatalogue catalogue =
        EffectCatalogue::read(utf8_from_path(source_root() / "data" / EFFECT_CATALOGUE_FILE));
    EXPECT_FALSE(catalogue.effects().empty()) << "data/relic_effects.tsv is missing or empty";
    return catalogue;
}

const RelicEffect& game_effect(std::int64_t id, std::string_view list) {
    static const RelicEffect none;
    const RelicEffect* effect = game_effects().find(id, list);
    EXPECT_NE(effect, nullptr) << "no effect " << id << " in data/relic_effects.tsv";
    return effect ? *effect : none;
}

std::string shown_text(std::int64_t id) {
    return tessera::shown_text(game_effect(id));
}

std::string affix_entry(std::int64_t id) {
    return game_effect(id).entry;
}

std::vector<std::string> affix_entries(const std::vector<std::int64_t>& ids) {
    std::vector<std::string> entries;
    for (std::int64_t id : ids)
        entries.push_back(affix_entry(id));
    return entries;
}

}  // namespace tessera::test
