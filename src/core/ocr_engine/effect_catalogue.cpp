#include "core/ocr_engine/effect_catalogue.h"

#include <charconv>
#include <memory>
#include <mutex>

#include "core/ocr_engine/text_postprocess.h"
#include "core/ocr_engine/utf8_text.h"
#include "core/utils/json_file.h"
#include "core/utils/paths.h"

namespace tessera {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

bool known_list(std::string_view list) {
    return list == EFFECT_LIST_NORMAL || list == EFFECT_LIST_DEEPNIGHT ||
           list == EFFECT_LIST_CURSE || list == EFFECT_LIST_RENAMED;
}

// The text without the break marker, normalised as a read of it would be.
std::string entry_of(std::string_view game_text) {
    std::string joined;
    for (size_t i = 0; i < game_text.size(); ++i) {
        if (game_text.substr(i, 2) == "\\n") {
            ++i;
            continue;
        }
        joined += game_text[i];
    }
    return postprocess_text(joined);
}

}  // namespace

std::string shown_text(const RelicEffect& effect) {
    std::string text = effect.game_text;
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
        text.replace(at, 2, "\n");
    return text;
}

EffectCatalogue EffectCatalogue::parse(std::string_view text, std::vector<std::string>* problems) {
    EffectCatalogue catalogue;
    auto problem = [&](size_t line, const char* what) {
        if (problems)
            problems->push_back("relic_effects.tsv:" + std::to_string(line) + ": " + what);
    };
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const auto lines = split(text, '\n');
    for (size_t i = 1; i < lines.size(); ++i) {  // the first line is the header
        std::string_view line = lines[i];
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const auto fields = split(line, '\t');
        std::int64_t id = 0;
        if (fields.size() != 3 ||
            std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), id).ec !=
                std::errc() ||
            id <= 0 || !known_list(fields[1]) || fields[2].empty()) {
            problem(i + 1, "malformed row");
            continue;
        }
        bool bad = false;
        utf8_to_u32(fields[2], &bad);
        if (bad) {
            problem(i + 1, "not UTF-8");
            continue;
        }
        RelicEffect effect{id, std::string(fields[1]), std::string(fields[2]), entry_of(fields[2])};
        if (effect.list != EFFECT_LIST_RENAMED)
            catalogue.by_entry_.emplace(effect.entry, catalogue.effects_.size());
        catalogue.effects_.push_back(std::move(effect));
    }
    for (const RelicEffect& effect : catalogue.effects_) {
        if (effect.list != EFFECT_LIST_RENAMED)
            continue;
        if (const RelicEffect* now = catalogue.find(effect.id))
            catalogue.renamed_.emplace(effect.entry, now->entry);
    }
    return catalogue;
}

EffectCatalogue EffectCatalogue::read(const std::string& path, std::vector<std::string>* problems) {
    const Result<std::string> file = read_file_bounded(path, MAX_EFFECT_CATALOGUE_BYTES);
    if (!file) {
        if (problems)
            problems->push_back(file.error());
        return {};
    }
    return parse(*file, problems);
}

const EffectCatalogue& EffectCatalogue::shipped() {
    // Read again only when the resource root moved (tests point it elsewhere);
    // a catalogue once handed out stays alive for its callers.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const EffectCatalogue>> by_path;
    const std::string path = get_resource_path(std::string("data/") + EFFECT_CATALOGUE_FILE);
    std::lock_guard<std::mutex> guard(mutex);
    auto& catalogue = by_path[path];
    if (!catalogue)
        catalogue = std::make_unique<const EffectCatalogue>(read(path));
    return *catalogue;
}

const RelicEffect* EffectCatalogue::find(std::int64_t id, std::string_view list) const {
    for (const RelicEffect& effect : effects_) {
        if (effect.id != id || effect.list == EFFECT_LIST_RENAMED)
            continue;
        if (list.empty() || effect.list == list)
            return &effect;
    }
    return nullptr;
}

const RelicEffect* EffectCatalogue::find_entry(const std::string& entry) const {
    const auto it = by_entry_.find(entry);
    return it == by_entry_.end() ? nullptr : &effects_[it->second];
}

}  // namespace tessera
