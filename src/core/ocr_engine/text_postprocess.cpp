#include "core/ocr_engine/text_postprocess.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "core/ocr_engine/utf8_text.h"
#include "core/utils/console.h"

namespace tessera {

namespace {

char32_t map_char(char32_t c) {
    if (c >= U'０' && c <= U'９')
        return U'0' + (c - U'０');
    switch (c) {
        case U'Ⅰ':
        case U'ⅰ':
            return U'1';
        case U'十':
        case U'＋':
            return U'+';
        case U'[':
        case U'(':
        case U'{':
            return U'【';
        case U']':
        case U')':
        case U'}':
            return U'】';
        case U',':
            return U'，';
        case U':':
            return U'：';
        case U';':
            return U'；';
        default:
            return c;
    }
}

bool is_separator_ideograph(char32_t c) {
    return c >= 0x4E00 && c <= 0x9FA5;
}

// Text whose every character remembers the read line it came from, so that
// entries can be traced back to their line image after normalisation.
struct TracedText {
    std::u32string text;
    std::vector<size_t> line;  // one per character of `text`

    void push(char32_t c, size_t from) {
        text.push_back(c);
        line.push_back(from);
    }
    void append(const TracedText& other, size_t begin, size_t end) {
        text.append(other.text, begin, end - begin);
        line.insert(line.end(), other.line.begin() + begin, other.line.begin() + end);
    }
};

// "(\+\d+)\s*1\s*([\u4e00-\u9fa5])" -> "\1|\2", left to right, no overlaps.
TracedText apply_separator_rule(const TracedText& in) {
    const std::u32string& s = in.text;
    TracedText out;
    out.text.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == U'+') {
            size_t digits_end = i + 1;
            while (digits_end < s.size() && is_unicode_decimal_digit(s[digits_end]))
                ++digits_end;
            // Greedy digit run, giving digits back until "1" and an ideograph follow.
            for (size_t k = digits_end; k >= i + 2; --k) {
                size_t m = k;
                while (m < s.size() && is_unicode_space(s[m]))
                    ++m;
                if (m >= s.size() || s[m] != U'1')
                    continue;
                size_t n = m + 1;
                while (n < s.size() && is_unicode_space(s[n]))
                    ++n;
                if (n >= s.size() || !is_separator_ideograph(s[n]))
                    continue;
                out.append(in, i, k);
                out.push(U'|', in.line[m]);
                out.push(s[n], in.line[n]);
                i = n + 1;
                goto next;
            }
        }
        out.push(s[i], in.line[i]);
        ++i;
    next:;
    }
    return out;
}

bool is_note_line(std::u32string_view line) {
    return line.find(U'※') != std::u32string_view::npos ||
           line.find(U"仅限能使用的") != std::u32string_view::npos ||
           line.find(U"武器类别") != std::u32string_view::npos;
}

// The character ranges [begin, end) of s[begin, end) between the separators.
std::vector<std::pair<size_t, size_t>> ranges_between(const std::u32string& s, size_t begin,
                                                      size_t end, char32_t separator) {
    std::vector<std::pair<size_t, size_t>> parts;
    size_t start = begin;
    for (size_t i = begin; i < end; ++i) {
        if (s[i] == separator) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    parts.emplace_back(start, end);
    return parts;
}

// The normalisation of postprocess_text over read lines joined with line
// breaks, each character keeping its line.
TracedText normalise(const std::vector<std::string>& line_texts) {
    TracedText s;
    for (size_t i = 0; i < line_texts.size(); ++i) {
        if (i)
            s.push(U'\n', i);
        for (char32_t c : utf8_to_u32(line_texts[i])) {
            if (c == U'"' || c == U' ' || c == 0x3000)
                continue;
            s.push(map_char(c), i);
        }
    }
    s = apply_separator_rule(s);
    TracedText kept;
    bool first = true;
    for (const auto& [begin, end] : ranges_between(s.text, 0, s.text.size(), U'\n')) {
        if (is_note_line(std::u32string_view(s.text).substr(begin, end - begin)))
            continue;
        if (!first)
            kept.push(U'\n', 0);  // a line break is never part of an entry
        kept.append(s, begin, end);
        first = false;
    }
    return kept;
}

bool is_continuation_noise(char32_t c) {
    return c == U'了' || c == U'万' || c == U'可' || c == U'"' || c == U' ' || c == 0x3000;
}

std::string percent(double similarity) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f%%", similarity * 100.0);
    return buf;
}

}  // namespace

std::string postprocess_text(const std::string& text) {
    return u32_to_utf8(normalise({text}).text);
}

std::vector<LineEntry> split_line_entries(const std::vector<std::string>& line_texts) {
    std::vector<LineEntry> entries;
    const TracedText s = normalise(line_texts);
    for (const auto& [piece_begin, piece_end] : ranges_between(s.text, 0, s.text.size(), U'|')) {
        for (auto [begin, end] : ranges_between(s.text, piece_begin, piece_end, U'\n')) {
            while (begin < end && is_unicode_space(s.text[begin]))
                ++begin;
            while (end > begin && is_unicode_space(s.text[end - 1]))
                --end;
            // Entries end at line breaks, so an entry's first character tells its line.
            if (begin < end)
                entries.push_back({u32_to_utf8(s.text.substr(begin, end - begin)), s.line[begin]});
        }
    }
    return entries;
}

std::vector<std::string> split_entries(const std::string& text) {
    std::vector<std::string> entries;
    for (auto& entry : split_line_entries({text}))
        entries.push_back(std::move(entry.text));
    return entries;
}

std::vector<CorrectionInfo> correct_entries_with_info(const std::vector<std::string>& entries,
                                                      const EntryCorrector& corrector) {
    std::vector<CorrectionInfo> infos;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        const CorrectionMatch alone = corrector.correct_entry(entry);
        // An exact read is the effect itself: no join can name one better.
        if (i + 1 < entries.size() && alone.similarity < 1.0) {
            std::u32string next = utf8_to_u32(entries[i + 1]);
            size_t skip = 0;
            while (skip < next.size() && is_continuation_noise(next[skip]))
                ++skip;
            next.erase(0, skip);
            if (!next.empty()) {
                const std::string cleaned_next = u32_to_utf8(next);
                const CorrectionMatch merged = corrector.correct_entry(entry + cleaned_next);
                // A merge that corrects to nothing must not swallow a successor
                // that is an affix of its own (a deep-night negative affix
                // under an affix the vocabulary lacks). A first line that
                // corrects alone, to an effect it merely begins, still joins
                // its second line when together they name an effect better
                // than it and no worse than the second line alone (which may
                // be an effect of its own, as "提升物理攻击力" is).
                const auto joins = [&] {
                    if (merged.similarity <= alone.similarity)
                        return false;
                    const CorrectionMatch next_alone = corrector.correct_entry(entries[i + 1]);
                    return alone.corrected
                               ? merged.corrected && merged.similarity >= next_alone.similarity
                               : merged.corrected || !next_alone.corrected;
                };
                if (joins()) {
                    ConsoleLine() << "    [动态合并] " << entry << "\n"
                                  << "             + " << entries[i + 1] << "\n"
                                  << "             -> " << merged.text
                                  << " (原始: " << percent(alone.similarity)
                                  << ", 合并: " << percent(merged.similarity) << ")";
                    infos.push_back({merged.text, merged.similarity, merged.corrected,
                                     entry + cleaned_next, merged.best_entry, 2});
                    ++i;  // the next entry is the second half of this one
                    continue;
                }
            }
        }
        if (alone.corrected) {
            ConsoleLine() << "    [纠正] " << entry << " -> " << alone.text
                          << " (相似度: " << percent(alone.similarity) << ")";
        } else if (alone.doubt == CorrectionDoubt::TIER) {
            ConsoleLine() << "    [存疑] " << entry << " (等级与 " << alone.best_entry
                          << " 不符或无法识别, 相似度: " << percent(alone.similarity) << ")";
        } else if (alone.doubt == CorrectionDoubt::AMBIGUOUS) {
            ConsoleLine() << "    [存疑] " << entry
                          << " (与多个词条同样接近, 最高相似度: " << percent(alone.similarity)
                          << ")";
        } else {
            ConsoleLine() << "    [保留] " << entry << " (最高相似度: " << percent(alone.similarity)
                          << ")";
        }
        infos.push_back(
            {alone.text, alone.similarity, alone.corrected, entry, alone.best_entry, 1});
    }
    return infos;
}

}  // namespace tessera
