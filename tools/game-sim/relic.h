#pragma once

#include <string>
#include <vector>

namespace tessera::sim {

// One affix slot of a relic: one text, drawn on the slot's second line too
// where it holds a line break (the game's texts carry their own breaks), or
// two lines (an affix and a deep-night negative affix or a "※" note under it).
struct AffixSlot {
    std::vector<std::string> lines;
};

struct Relic {
    int id = 0;
    std::string name;
    std::string mode = "normal";  // "normal" or "deepnight"
    bool equipped = false;
    bool favorite = false;
    bool official = false;  // cannot be sold or favourited
    bool marked = false;    // marked for sale on the sell tab
    std::vector<AffixSlot> affixes;

    // The detector's state code: "Light", "F", "E", "FE" or "O".
    std::string state() const {
        if (official)
            return "O";
        if (equipped && favorite)
            return "FE";
        if (equipped)
            return "E";
        if (favorite)
            return "F";
        return "Light";
    }
    // Free relics are drawn bright; every other state dark.
    bool is_free() const { return state() == "Light"; }
};

}  // namespace tessera::sim
