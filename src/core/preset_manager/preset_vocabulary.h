#pragma once

#include <string>
#include <vector>

namespace tessera {

// The vocabulary file a preset type chooses from; empty for any other type.
std::string vocabulary_file_for_type(const std::string& preset_type);

// The entries of a vocabulary text, in line order, duplicates kept. Each line
// is trimmed of Unicode white space; a line with "→" contributes the trimmed
// text after its first arrow (the text before it names the OCR misreading it
// corrects); empty results are skipped.
std::vector<std::string> parse_vocabulary(const std::string& utf8_text);

struct VocabularyReadResult {
    std::vector<std::string> entries;
    std::string problem;  // console text of what went wrong; empty when all is well
    bool missing = false;
};

// Reads a vocabulary file. Lines that are not valid UTF-8 are left out (and
// reported), so one bad line does not cost the whole list.
VocabularyReadResult read_vocabulary_file(const std::string& path);

}  // namespace tessera
