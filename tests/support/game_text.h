#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ocr_engine/effect_catalogue.h"

// The game's own affix texts for fixtures and known answers, taken from the
// checkout's data/relic_effects.tsv by effect ID, never written by hand.
namespace tessera::test {

// The checkout's catalogue; a test that finds it empty fails.
const EffectCatalogue& game_effects();

// An effect of a list (any list when empty); a missing ID fails the test
// and gives an empty effect.
const RelicEffect& game_effect(std::int64_t id, std::string_view list = {});

// The text as the screen shows it: full-width tier, "“ ”" quotes and a real
// line break where the game breaks the line.
std::string shown_text(std::int64_t id);

// The vocabulary entry of the effect: what a read of it is corrected to and
// what presets hold.
std::string affix_entry(std::int64_t id);

// The entries of several effects, in order.
std::vector<std::string> affix_entries(const std::vector<std::int64_t>& ids);

}  // namespace tessera::test
