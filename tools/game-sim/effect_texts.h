#pragma once

#include <map>
#include <string>
#include <vector>

namespace tessera::sim {

// The game's affix texts by effect ID, from relic_effects.tsv of the data
// directory. The simulator reads the file itself rather than through the
// bot's library, which it never links; it is read on the first ID asked for,
// so a scenario of texts alone needs no such file.
class EffectTexts {
  public:
    // What a slot's line may be: a deep-night curse only ever stands under
    // another effect, never on a slot's first line.
    enum class Place { FirstLine, CurseLine };

    explicit EffectTexts(std::string tsv_path) : path_(std::move(tsv_path)) {}

    // The text the screen shows for `id`, its break a real line break. Empty,
    // with `error` saying why after `where`, when the ID does not fit.
    std::string shown(long long id, Place place, const std::string& where, std::string& error);

  private:
    struct Row {
        std::string list;
        std::string text;
    };
    bool load(std::string& error);

    std::string path_;
    bool loaded_ = false;
    std::string load_error_;
    std::map<long long, std::vector<Row>> rows_;
};

}  // namespace tessera::sim
