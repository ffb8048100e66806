#include "core/preset_manager/preset_vocabulary.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "core/ocr_engine/affix_classification.h"
#include "core/ocr_engine/vocabulary.h"
#include "core/preset_manager/preset.h"

namespace tessera {

std::string vocabulary_file_for_type(const std::string& preset_type) {
    if (preset_type == PRESET_TYPE_NORMAL_WHITELIST) {
        return "normal.txt";
    }
    if (preset_type == PRESET_TYPE_DEEPNIGHT_WHITELIST) {
        return "deepnight_pos.txt";
    }
    if (preset_type == PRESET_TYPE_DEEPNIGHT_BLACKLIST) {
        return "deepnight_neg.txt";
    }
    return "";
}

std::vector<std::string> parse_vocabulary(const std::string& utf8_text) {
    return parse_vocabulary_text(utf8_text);
}

VocabularyReadResult read_vocabulary_file(const std::string& path) {
    VocabularyFile file = read_vocabulary(path);
    VocabularyReadResult result;
    result.entries = std::move(file.entries);
    result.missing = file.missing;
    if (file.missing) {
        result.problem = "[警告] 词条库文件不存在: " + path;
    } else if (!file.read_error.empty()) {
        result.problem = "[警告] 无法读取词条库文件: " + path;
    } else if (file.invalid_lines > 0) {
        result.problem = "[警告] 词条库文件含有 " + std::to_string(file.invalid_lines) +
                         " 行无效的UTF-8文本，已跳过: " + path;
    }
    return result;
}

std::vector<std::string> affixes_missing_from(const std::vector<std::string>& affixes,
                                              const std::vector<std::string>& vocabulary) {
    const std::set<std::string> known(vocabulary.begin(), vocabulary.end());
    std::vector<std::string> missing;
    std::copy_if(affixes.begin(), affixes.end(), std::back_inserter(missing),
                 [&](const std::string& affix) { return known.count(affix) == 0; });
    return missing;
}

UserVocabulary read_user_vocabulary_for_type(const std::string& preset_type,
                                             const std::vector<std::string>& shipped) {
    if (preset_type == PRESET_TYPE_NORMAL_WHITELIST) {
        return read_user_vocabulary(RelicMode::NORMAL, shipped);
    }
    if (preset_type != PRESET_TYPE_DEEPNIGHT_WHITELIST &&
        preset_type != PRESET_TYPE_DEEPNIGHT_BLACKLIST) {
        return {};
    }
    UserVocabulary user = read_user_vocabulary(RelicMode::DEEPNIGHT, shipped);
    const bool positive = preset_type == PRESET_TYPE_DEEPNIGHT_WHITELIST;
    std::erase_if(user.entries, [&](const std::string& entry) {
        return is_positive_affix(entry, RelicMode::DEEPNIGHT) != positive;
    });
    return user;
}

}  // namespace tessera
