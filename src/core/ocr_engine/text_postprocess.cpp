#include "core/ocr_engine/text_postprocess.h"

#include <cstdio>
#include <iostream>

#include "core/ocr_engine/utf8_text.h"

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

// "(\+\d+)\s*1\s*([\u4e00-\u9fa5])" -> "\1|\2", left to right, no overlaps.
std::u32string apply_separator_rule(const std::u32string& s) {
    std::u32string out;
    out.reserve(s.size());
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
                out.append(s, i, k - i);
                out.push_back(U'|');
                out.push_back(s[n]);
                i = n + 1;
                goto next;
            }
        }
        out.push_back(s[i]);
        ++i;
    next:;
    }
    return out;
}

bool is_note_line(const std::u32string& line) {
    return line.find(U'※') != std::u32string::npos ||
           line.find(U"仅限能使用的") != std::u32string::npos ||
           line.find(U"武器类别") != std::u32string::npos;
}

std::vector<std::u32string> split_at(const std::u32string& s, char32_t sep) {
    std::vector<std::u32string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = s.find(sep, start);
        if (end == std::u32string::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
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
    std::u32string s;
    for (char32_t c : utf8_to_u32(text)) {
        if (c == U'"' || c == U' ' || c == 0x3000)
            continue;
        s.push_back(map_char(c));
    }
    s = apply_separator_rule(s);
    std::u32string kept;
    bool first = true;
    for (const auto& line : split_at(s, U'\n')) {
        if (is_note_line(line))
            continue;
        if (!first)
            kept.push_back(U'\n');
        kept += line;
        first = false;
    }
    return u32_to_utf8(kept);
}

std::vector<std::string> split_entries(const std::string& text) {
    std::vector<std::string> entries;
    const std::u32string normalised = utf8_to_u32(postprocess_text(text));
    for (const auto& piece : split_at(normalised, U'|')) {
        for (const auto& line : split_at(piece, U'\n')) {
            std::u32string stripped = strip_u32(line);
            if (!stripped.empty())
                entries.push_back(u32_to_utf8(stripped));
        }
    }
    return entries;
}

std::vector<CorrectionInfo> correct_entries_with_info(const std::vector<std::string>& entries,
                                                      const EntryCorrector& corrector) {
    std::vector<CorrectionInfo> infos;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        const CorrectionMatch alone = corrector.correct_entry(entry);
        if (!alone.corrected && i + 1 < entries.size()) {
            std::u32string next = utf8_to_u32(entries[i + 1]);
            size_t skip = 0;
            while (skip < next.size() && is_continuation_noise(next[skip]))
                ++skip;
            next.erase(0, skip);
            if (!next.empty()) {
                const std::string cleaned_next = u32_to_utf8(next);
                const CorrectionMatch merged = corrector.correct_entry(entry + cleaned_next);
                if (merged.similarity > alone.similarity) {
                    std::cout << "    [动态合并] " << entry << "\n"
                              << "             + " << entries[i + 1] << "\n"
                              << "             -> " << merged.text
                              << " (原始: " << percent(alone.similarity)
                              << ", 合并: " << percent(merged.similarity) << ")" << std::endl;
                    infos.push_back({merged.text, merged.similarity, merged.corrected,
                                     entry + cleaned_next, merged.best_entry, 2});
                    ++i;  // the next entry is the second half of this one
                    continue;
                }
            }
        }
        if (alone.corrected) {
            std::cout << "    [纠正] " << entry << " -> " << alone.text
                      << " (相似度: " << percent(alone.similarity) << ")" << std::endl;
        } else {
            std::cout << "    [保留] " << entry << " (最高相似度: " << percent(alone.similarity)
                      << ")" << std::endl;
        }
        infos.push_back({alone.text, alone.similarity, alone.corrected, entry, alone.best_entry, 1});
    }
    return infos;
}

}  // namespace tessera
