#pragma once

#include <QSize>
#include <string>
#include <utility>
#include <vector>

#include "core/ocr_engine/effect_catalogue.h"
#include "core/ocr_engine/ocr_engine.h"

// Every effect the game can put on a relic, laid out on relics as the game
// shows them (three slots a relic, a curse under each deep-night blessing, an
// effect the game breaks on its slot's two lines), drawn by the simulator and
// read back through the bot's line crops and the classified read. Shared by
// the test that every effect reads as itself and by its benchmark.
namespace tessera::test {

struct TableRelic {
    RelicMode mode;
    std::string slots_json;                              // the scenario's "affixes"
    std::vector<std::pair<std::string, bool>> expected;  // entry and whether positive
};

std::vector<TableRelic> game_text_table(const EffectCatalogue& catalogue);

struct TableRead {
    size_t effects = 0;
    size_t missed = 0;
    std::string misses;  // one block per relic read otherwise, naming each missed entry
    std::string error;   // the simulator could not draw the table
};

// Draws each relic at `client` with the simulator's pictures from `data_dir`
// and reads it with `engine`.
TableRead read_game_text_table(OCREngine& engine, const std::vector<TableRelic>& relics,
                               QSize client, const std::string& data_dir);

}  // namespace tessera::test
