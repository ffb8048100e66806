#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/ocr_engine/affix_classification.h"
#include "core/ocr_engine/fuzzy_match.h"
#include "core/preset_manager/relic_mode.h"

namespace tessera {

// How recognised affix text is corrected against the vocabulary; fixed for the
// whole process.
struct CorrectionConfig {
    bool enabled = true;
    double similarity_threshold = 0.7;
    int max_retry = 3;
    const char* data_dir = "data";  // below the resource root
};
inline constexpr CorrectionConfig CORRECTION_CONFIG{};

// The vocabulary files of a relic mode, in reading order.
std::vector<std::string> vocabulary_files(RelicMode mode);
// The file of the Deep of Night curses, whose entries are negative affixes.
inline constexpr const char* NEGATIVE_VOCABULARY_FILE = "deepnight_neg.txt";

// One vocabulary file's entries. Lines are trimmed, empty ones skipped, and a
// line with "→" yields only the text after its first arrow. A UTF-8 BOM and
// CRLF line ends are accepted. A line that is not valid UTF-8 is left out
// (counted in `invalid_lines`): it cannot be the text the game shows, and one
// bad line must not cost the whole file.
std::vector<std::string> parse_vocabulary_text(std::string_view text, int* invalid_lines = nullptr);

// The one reader of vocabulary files, for the OCR engine and the preset store.
struct VocabularyFile {
    std::vector<std::string> entries;
    bool missing = false;    // no such file
    std::string read_error;  // the file exists but cannot be read
    int invalid_lines = 0;   // lines left out for bytes that are not UTF-8
};
VocabularyFile read_vocabulary(const std::string& path);

// The entries of a relic mode: its files in order, a missing file skipped.
// A file that cannot be read is kept in error().
class VocabularyLoader {
  public:
    VocabularyLoader(std::string data_dir, RelicMode mode);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& data_dir() const { return data_dir_; }
    const std::vector<std::string>& entries() const { return entries_; }
    // Every entry signed by the file it came from.
    const AffixSigns& signs() const { return signs_; }

  private:
    std::string data_dir_;
    std::vector<std::string> entries_;
    AffixSigns signs_;
    std::string error_;
};

// Why a read that scored high enough was still not corrected.
enum class CorrectionDoubt {
    NONE,
    TIER,       // its tier ("+3") is missing, unreadable or in no entry of its text
    AMBIGUOUS,  // two entries of different effects are almost equally near
};

// Under this gap between the best entry and the best entry of another effect,
// a read that is not exact names neither, unless the other entry needs more
// of the read's characters misread. Entries of this game that differ by one
// character are 0.023 apart for an exact read, which is never in doubt.
inline constexpr double AMBIGUOUS_SIMILARITY_GAP = 0.03;

struct CorrectionMatch {
    std::string text;  // the vocabulary entry when corrected, else the input
    double similarity = 0.0;
    bool corrected = false;
    std::string best_entry;  // the nearest entry even under the threshold; empty when none scored
    CorrectionDoubt doubt = CorrectionDoubt::NONE;
    size_t entry_index = 0;  // of `text` in entries() when corrected
};

// The "+" and digits of a text in order ("+3" for a tier, "" for none). A
// read is only ever corrected to an entry with the same signature, so that a
// tier is never read as another and a blotted tier digit names no tier.
std::string tier_signature(std::u32string_view text);

// Best vocabulary match of a text: similarity is token_set_ratio / 100, the
// earlier entry wins a tie, and the entry replaces the text from `threshold`
// on, unless its tier differs from the read's or another effect's entry is
// almost as near (CorrectionDoubt).
class EntryCorrector {
  public:
    explicit EntryCorrector(std::vector<std::string> entries, double threshold = 0.9);

    CorrectionMatch correct_entry(const std::string& text) const;

    const std::vector<std::string>& entries() const { return entries_; }
    double threshold() const { return threshold_; }
    // Lengths in code points of the shortest and the longest entry; 0 when empty.
    size_t shortest_entry() const { return shortest_; }
    size_t longest_entry() const { return longest_; }

  private:
    std::vector<std::string> entries_;
    size_t shortest_ = 0;
    size_t longest_ = 0;
    std::vector<std::u32string> decoded_;  // decoded once, scanned for every read
    std::vector<bool> has_space_;
    std::vector<std::string> signatures_;
    double threshold_;
};

}  // namespace tessera
