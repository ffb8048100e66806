#pragma once

#include <string>
#include <vector>

#include "core/ocr_engine/vocabulary.h"

// Turns recognised affix text into entries and corrects them against the
// vocabulary, merging an affix that the game broke over two lines.
namespace tessera {

struct CorrectionInfo {
    std::string text;  // vocabulary entry when corrected, else the entry's text
    double similarity = 0.0;
    bool is_corrected = false;
    std::string read_text;   // what was matched: the entry, or it joined with its successor
    std::string best_entry;  // the nearest vocabulary entry, corrected or not
    int entries_used = 1;    // 2 when the successor was merged in
};

// Unifies look-alike characters, removes spaces and quotes, marks two affixes
// run together with "|", and drops the note lines under a relic's affixes.
std::string postprocess_text(const std::string& text);

// Normalises, then splits at "|" and line breaks into trimmed, non-empty entries.
std::vector<std::string> split_entries(const std::string& text);

struct LineEntry {
    std::string text;
    size_t line = 0;  // index in the read lines of the line the entry stands on
};

// split_entries of the read lines joined with line breaks (an empty text for
// a blank line), each entry with the line it was read from.
std::vector<LineEntry> split_line_entries(const std::vector<std::string>& line_texts);

// One info per entry, or per pair of entries when joining an entry with its
// successor scores higher than the entry alone: for an uncorrected entry
// unless the join stays uncorrected while the successor alone is corrected;
// for a corrected one only when the join is corrected and scores no lower
// than the successor alone.
std::vector<CorrectionInfo> correct_entries_with_info(const std::vector<std::string>& entries,
                                                      const EntryCorrector& corrector);

}  // namespace tessera
