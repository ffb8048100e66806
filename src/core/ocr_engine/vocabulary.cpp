#include "core/ocr_engine/vocabulary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ocr_engine/utf8_text.h"
#include "core/utils/console.h"
#include "core/utils/path_text.h"

namespace tessera {

namespace {

bool contains_space(std::u32string_view text) {
    return std::any_of(text.begin(), text.end(), is_unicode_space);
}

}  // namespace

std::string tier_signature(std::u32string_view text) {
    std::string signature;
    for (char32_t c : text) {
        if (c == U'+')
            signature += '+';
        else if (c >= U'0' && c <= U'9')
            signature += char('0' + (c - U'0'));
        else if (is_unicode_decimal_digit(c))
            signature += '?';  // a digit of another script: no tier of ours
    }
    return signature;
}

std::vector<std::string> vocabulary_files(RelicMode mode) {
    if (mode == RelicMode::NORMAL)
        return {"normal.txt", "normal_special.txt"};
    return {"deepnight_pos.txt", "deepnight_neg.txt"};
}

std::vector<std::string> parse_vocabulary_text(std::string_view text, int* invalid_lines) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int invalid = 0;
    std::vector<std::string> entries;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        bool bad = false;
        std::u32string line = strip_u32(utf8_to_u32(text.substr(start, end - start), &bad));
        start = end + 1;
        if (bad) {
            ++invalid;
            continue;
        }
        const size_t arrow = line.find(U'→');
        if (arrow != std::u32string::npos)
            line = strip_u32(std::u32string_view(line).substr(arrow + 1));
        if (!line.empty())
            entries.push_back(u32_to_utf8(line));
    }
    if (invalid_lines)
        *invalid_lines = invalid;
    return entries;
}

VocabularyFile read_vocabulary(const std::string& path) {
    VocabularyFile file;
    const std::filesystem::path native = path_from_utf8(path);
    std::error_code ec;
    if (!std::filesystem::exists(native, ec)) {
        file.missing = true;
        return file;
    }
    std::ifstream in(native, std::ios::binary);
    if (!std::filesystem::is_regular_file(native, ec) || !in) {
        file.read_error = "cannot read " + path;
        return file;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();  // an empty file sets failbit here and simply has no entries
    if (in.bad()) {
        file.read_error = "cannot read " + path;
        return file;
    }
    file.entries = parse_vocabulary_text(bytes.str(), &file.invalid_lines);
    return file;
}

VocabularyLoader::VocabularyLoader(std::string data_dir, RelicMode mode)
    : data_dir_(std::move(data_dir)) {
    for (const auto& name : vocabulary_files(mode)) {
        const std::string path = utf8_from_path(path_from_utf8(data_dir_) / name);
        VocabularyFile file = read_vocabulary(path);
        if (!file.read_error.empty()) {
            error_ = file.read_error;
            entries_.clear();
            signs_ = {};
            return;
        }
        if (file.invalid_lines > 0) {
            ConsoleLine() << "[警告] 词条文件含无效的UTF-8文本，已跳过 " << file.invalid_lines
                          << " 行: " << path;
        }
        auto& signed_as = name == NEGATIVE_VOCABULARY_FILE ? signs_.negative : signs_.positive;
        signed_as.insert(file.entries.begin(), file.entries.end());
        entries_.insert(entries_.end(), std::make_move_iterator(file.entries.begin()),
                        std::make_move_iterator(file.entries.end()));
    }
}

EntryCorrector::EntryCorrector(std::vector<std::string> entries, double threshold)
    : entries_(std::move(entries)), threshold_(threshold) {
    decoded_.reserve(entries_.size());
    has_space_.reserve(entries_.size());
    for (const auto& e : entries_) {
        decoded_.push_back(utf8_to_u32(e));
        has_space_.push_back(contains_space(decoded_.back()));
        signatures_.push_back(tier_signature(decoded_.back()));
        const size_t length = decoded_.back().size();
        shortest_ = decoded_.size() == 1 ? length : std::min(shortest_, length);
        longest_ = std::max(longest_, length);
    }
}

CorrectionMatch EntryCorrector::correct_entry(const std::string& text) const {
    const std::u32string query = utf8_to_u32(text);
    const bool query_has_space = contains_space(query);
    const std::string signature = tier_signature(query);
    // Without white space on either side, token_set_ratio is the Indel ratio of
    // the whole texts (or 0 when one is empty), so the pattern is built once.
    const LcsPattern pattern(query);
    const size_t none = entries_.size();
    double best = 0.0;  // over every entry: what the read is nearest to
    size_t best_index = none;
    double kin = 0.0;  // over the entries of the read's tier signature
    size_t kin_index = none;
    // Characters of the read that an entry does not account for (a misread
    // character costs one, a dropped one nothing).
    struct Scored {
        double score;
        size_t unexplained;
    };
    thread_local std::vector<Scored> scored;  // reused: a scan runs for every read line
    scored.clear();
    scored.reserve(decoded_.size());
    for (size_t i = 0; i < decoded_.size(); ++i) {
        const auto& entry = decoded_[i];
        double score;
        size_t unexplained = 0;  // the token path says nothing of characters: always a rival
        if (query_has_space || has_space_[i]) {
            score = token_set_ratio(query, entry) / 100.0;
        } else if (query.empty() || entry.empty()) {
            score = 0.0;
        } else {
            // Same arithmetic as token_set_ratio, so both paths agree to the last bit.
            const size_t lcs = pattern.lcs_with(entry);
            const size_t sum = query.size() + entry.size();
            const size_t distance = sum - 2 * lcs;
            score =
                (100.0 - 100.0 * static_cast<double>(distance) / static_cast<double>(sum)) / 100.0;
            unexplained = query.size() - lcs;
        }
        scored.push_back({score, unexplained});
        if (score > best) {
            best = score;
            best_index = i;
        }
        if (signatures_[i] == signature && score > kin) {
            kin = score;
            kin_index = i;
        }
    }
    if (best_index == none)
        return {text, best, false, ""};
    CorrectionMatch match{text, best, false, entries_[best_index]};
    if (best < threshold_)
        return match;
    if (kin_index == none || kin < threshold_) {
        match.doubt = CorrectionDoubt::TIER;
        return match;
    }
    match.similarity = kin;
    match.best_entry = entries_[kin_index];
    // Another effect almost as near that explains the read no worse: an entry
    // that needs more of the read's characters misread is not a rival of one
    // that needs fewer (a character read wrong is far likelier than one read
    // as two). An exact read has no rival.
    bool rivalled = false;
    for (size_t i = 0; kin < 1.0 && i < decoded_.size() && !rivalled; ++i) {
        rivalled = kin - scored[i].score < AMBIGUOUS_SIMILARITY_GAP &&
                   scored[i].unexplained <= scored[kin_index].unexplained &&
                   signatures_[i] == signature && entries_[i] != entries_[kin_index];
    }
    if (rivalled) {
        match.doubt = CorrectionDoubt::AMBIGUOUS;
        return match;
    }
    match.text = entries_[kin_index];
    match.corrected = true;
    match.entry_index = kin_index;
    return match;
}

}  // namespace tessera
