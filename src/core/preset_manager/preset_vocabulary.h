#pragma once

#include <string>
#include <vector>

#include "core/ocr_engine/user_vocabulary.h"

namespace tessera {

// The vocabulary file a preset type chooses from; empty for any other type.
std::string vocabulary_file_for_type(const std::string& preset_type);

// The entries of a vocabulary text by the line rule of the OCR engine's
// vocabulary (parse_vocabulary_text), in line order, duplicates kept.
std::vector<std::string> parse_vocabulary(const std::string& utf8_text);

struct VocabularyReadResult {
    std::vector<std::string> entries;
    std::string problem;  // console text of what went wrong; empty when all is well
    bool missing = false;
};

// Reads a vocabulary file with the OCR engine's reader, so that both offer the
// same entries; a missing or unreadable file and left-out lines are reported
// in `problem`.
VocabularyReadResult read_vocabulary_file(const std::string& path);

// The affixes that are no entry of `vocabulary`, in their order: texts the
// game does not have, which a preset keeps as written and the screens mark.
std::vector<std::string> affixes_missing_from(const std::vector<std::string>& affixes,
                                              const std::vector<std::string>& vocabulary);

// The player's entries a preset type offers: the "normal" ones for the normal
// whitelist; of the "deepnight" ones, those the classification signs positive
// for the whitelist and the negative ones for the blacklist. Entries of
// `shipped` are left out.
UserVocabulary read_user_vocabulary_for_type(const std::string& preset_type,
                                             const std::vector<std::string>& shipped);

}  // namespace tessera
