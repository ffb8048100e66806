#pragma once

#include <string>
#include <vector>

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

}  // namespace tessera
