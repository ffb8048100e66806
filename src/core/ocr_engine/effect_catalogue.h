#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The game's relic effects with their effect IDs ("data/relic_effects.tsv"):
// every text as the game writes it, so that a text can be traced to its
// effect, and a renamed or translated text mapped by ID rather than by words.
namespace tessera {

inline constexpr const char* EFFECT_CATALOGUE_FILE = "relic_effects.tsv";
// The shipped file is a few dozen KiB; anything far bigger is not ours.
inline constexpr std::uintmax_t MAX_EFFECT_CATALOGUE_BYTES = 1024 * 1024;

// The lists of the file: ordinary effects, effects only Deep of Night relics
// carry, their curses, and wordings the game has since replaced.
inline constexpr std::string_view EFFECT_LIST_NORMAL = "normal";
inline constexpr std::string_view EFFECT_LIST_DEEPNIGHT = "deepnight";
inline constexpr std::string_view EFFECT_LIST_CURSE = "curse";
inline constexpr std::string_view EFFECT_LIST_RENAMED = "renamed";

struct RelicEffect {
    std::int64_t id = 0;
    std::string list;
    std::string game_text;  // as the screen shows it; "\n" where the game breaks the line
    std::string entry;      // the vocabulary form: normalised, without the break
};

// The effect's text as the screen shows it, with a real line break where
// the game breaks it.
std::string shown_text(const RelicEffect& effect);

class EffectCatalogue {
  public:
    // Reads a catalogue file. Malformed rows are left out and counted in
    // `problems`; a missing or unreadable file gives an empty catalogue.
    static EffectCatalogue read(const std::string& path,
                                std::vector<std::string>* problems = nullptr);
    // The shipped catalogue below the resource root, read once per root.
    static const EffectCatalogue& shipped();

    static EffectCatalogue parse(std::string_view text,
                                 std::vector<std::string>* problems = nullptr);

    const std::vector<RelicEffect>& effects() const { return effects_; }
    // The effect of an ID in a list ("normal", "deepnight", "curse"), or in
    // the first list that has it when `list` is empty; nullptr when none.
    const RelicEffect* find(std::int64_t id, std::string_view list = {}) const;
    // The effect a vocabulary entry is the text of (renamed wordings excluded).
    const RelicEffect* find_entry(const std::string& entry) const;
    // Replaced wordings, as entries: old -> the effect's current entry.
    const std::map<std::string, std::string>& renamed() const { return renamed_; }

  private:
    std::vector<RelicEffect> effects_;
    std::map<std::string, std::string> renamed_;
    std::map<std::string, size_t> by_entry_;
};

}  // namespace tessera
