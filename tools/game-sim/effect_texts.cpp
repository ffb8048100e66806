#include "effect_texts.h"

#include <fstream>

#include "core/utils/path_text.h"

namespace tessera::sim {

namespace {

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

bool all_digits(const std::string& s) {
    return !s.empty() && s.size() <= 12 && s.find_first_not_of("0123456789") == std::string::npos;
}

// The file writes the game's break as the two characters backslash and n.
std::string with_breaks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n';
        out += pair ? '\n' : text[i];
        i += pair;
    }
    return out;
}

}  // namespace

bool EffectTexts::load(std::string& error) {
    if (loaded_) {
        error = load_error_;
        return load_error_.empty();
    }
    loaded_ = true;
    std::ifstream in(path_from_utf8(path_), std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) {
        load_error_ = "无法读取效果表 " + path_;
    } else if (line != "id\tlist\ttext" && line != "id\tlist\ttext\r") {
        load_error_ = "效果表 " + path_ + " 的表头不是 id、list、text";
    }
    for (int number = 2; load_error_.empty() && std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();  // a checkout with Windows line ends
        if (line.empty())
            continue;
        const std::vector<std::string> fields = split_tabs(line);
        if (fields.size() != 3 || !all_digits(fields[0]) || fields[1].empty() ||
            fields[2].empty()) {
            load_error_ = "效果表 " + path_ + " 第 " + std::to_string(number) + " 行格式不对";
            break;
        }
        // A replaced wording is what the game no longer shows.
        if (fields[1] != "renamed")
            rows_[std::stoll(fields[0])].push_back({fields[1], with_breaks(fields[2])});
    }
    if (!load_error_.empty())
        rows_.clear();
    error = load_error_;
    return load_error_.empty();
}

std::string EffectTexts::shown(long long id, Place place, const std::string& where,
                               std::string& error) {
    if (!load(error)) {
        error = where + " 是效果 ID，但" + error;
        return {};
    }
    const std::string named = where + " 的效果 ID " + std::to_string(id);
    const auto found = rows_.find(id);
    if (found == rows_.end()) {
        error = named + " 不在效果表 " + path_ + " 中";
        return {};
    }
    for (const Row& row : found->second) {
        if ((row.list == "curse") == (place == Place::CurseLine))
            return row.text;
    }
    error = place == Place::CurseLine ? named + " 不是诅咒，词条槽第二行的效果 ID 只能是诅咒"
                                      : named + " 是诅咒，只能写在词条槽的第二行";
    return {};
}

}  // namespace tessera::sim
