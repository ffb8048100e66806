#include "core/ocr_engine/fuzzy_match.h"

#include <algorithm>
#include <set>

#include "core/ocr_engine/utf8_text.h"

namespace tessera {

LcsPattern::LcsPattern(std::u32string_view pattern) : length_(pattern.size()) {
    words_ = (pattern.size() + 63) / 64;
    std::vector<char32_t> alphabet(pattern.begin(), pattern.end());
    std::sort(alphabet.begin(), alphabet.end());
    alphabet.erase(std::unique(alphabet.begin(), alphabet.end()), alphabet.end());
    index_.reserve(alphabet.size());
    masks_.assign(alphabet.size() * words_, 0);
    for (size_t k = 0; k < alphabet.size(); ++k)
        index_.emplace_back(alphabet[k], k * words_);
    for (size_t i = 0; i < pattern.size(); ++i) {
        auto it =
            std::lower_bound(index_.begin(), index_.end(), std::make_pair(pattern[i], size_t{0}),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
        masks_[it->second + i / 64] |= uint64_t{1} << (i % 64);
    }
}

size_t LcsPattern::lcs_with(std::u32string_view other) const {
    if (length_ == 0 || other.empty())
        return 0;
    // S holds a 0 bit at every pattern position that is part of the LCS so far.
    std::vector<uint64_t> s(words_, ~uint64_t{0});
    for (char32_t c : other) {
        auto it = std::lower_bound(index_.begin(), index_.end(), std::make_pair(c, size_t{0}),
                                   [](const auto& x, const auto& y) { return x.first < y.first; });
        if (it == index_.end() || it->first != c)
            continue;  // no match: S stays as it is
        const uint64_t* m = &masks_[it->second];
        uint64_t carry = 0;
        for (size_t w = 0; w < words_; ++w) {
            const uint64_t u = s[w] & m[w];
            // Multi-word addition s + u with carry.
            const uint64_t sum1 = s[w] + u;
            const uint64_t c1 = sum1 < s[w] ? 1 : 0;
            const uint64_t sum = sum1 + carry;
            const uint64_t c2 = sum < sum1 ? 1 : 0;
            carry = c1 | c2;
            s[w] = sum | (s[w] - u);
        }
    }
    size_t zeros = 0;
    for (size_t w = 0; w < words_; ++w) {
        uint64_t v = ~s[w];
        if (w == words_ - 1 && length_ % 64 != 0)
            v &= (uint64_t{1} << (length_ % 64)) - 1;
        zeros += static_cast<size_t>(__builtin_popcountll(v));
    }
    return zeros;
}

size_t lcs_length(std::u32string_view a, std::u32string_view b) {
    if (a.empty() || b.empty())
        return 0;
    // The shorter side becomes the bit pattern: fewer words per step.
    if (a.size() > b.size())
        std::swap(a, b);
    return LcsPattern(a).lcs_with(b);
}

namespace {

double norm_similarity(size_t distance, size_t length_sum) {
    if (length_sum == 0)
        return 100.0;
    return 100.0 - 100.0 * static_cast<double>(distance) / static_cast<double>(length_sum);
}

size_t indel_distance(std::u32string_view a, std::u32string_view b) {
    return a.size() + b.size() - 2 * lcs_length(a, b);
}

std::set<std::u32string> split_tokens(std::u32string_view text) {
    std::set<std::u32string> tokens;  // ordered by code point, as rapidfuzz sorts them
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_unicode_space(text[i]))
            ++i;
        size_t j = i;
        while (j < text.size() && !is_unicode_space(text[j]))
            ++j;
        if (j > i)
            tokens.emplace(text.substr(i, j - i));
        i = j;
    }
    return tokens;
}

std::u32string join_tokens(const std::vector<std::u32string>& tokens) {
    std::u32string out;
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (k)
            out.push_back(U' ');
        out += tokens[k];
    }
    return out;
}

}  // namespace

double indel_ratio(std::u32string_view a, std::u32string_view b) {
    return norm_similarity(indel_distance(a, b), a.size() + b.size());
}

double token_set_ratio(std::u32string_view a, std::u32string_view b) {
    const auto tokens_a = split_tokens(a);
    const auto tokens_b = split_tokens(b);
    if (tokens_a.empty() || tokens_b.empty())
        return 0.0;

    std::vector<std::u32string> intersection;
    std::vector<std::u32string> diff_ab;
    std::vector<std::u32string> diff_ba;
    std::set_intersection(tokens_a.begin(), tokens_a.end(), tokens_b.begin(), tokens_b.end(),
                          std::back_inserter(intersection));
    std::set_difference(tokens_a.begin(), tokens_a.end(), tokens_b.begin(), tokens_b.end(),
                        std::back_inserter(diff_ab));
    std::set_difference(tokens_b.begin(), tokens_b.end(), tokens_a.begin(), tokens_a.end(),
                        std::back_inserter(diff_ba));

    // One text's tokens are all among the other's.
    if (!intersection.empty() && (diff_ab.empty() || diff_ba.empty()))
        return 100.0;

    const std::u32string ab = join_tokens(diff_ab);
    const std::u32string ba = join_tokens(diff_ba);
    const size_t sect_len = join_tokens(intersection).size();
    const size_t sep = sect_len != 0 ? 1 : 0;
    const size_t sect_ab_len = sect_len + sep + ab.size();
    const size_t sect_ba_len = sect_len + sep + ba.size();

    double result = norm_similarity(indel_distance(ab, ba), sect_ab_len + sect_ba_len);
    if (sect_len == 0)
        return result;

    // The intersection against itself plus either difference.
    const double sect_ab = norm_similarity(sep + ab.size(), sect_len + sect_ab_len);
    const double sect_ba = norm_similarity(sep + ba.size(), sect_len + sect_ba_len);
    return std::max({result, sect_ab, sect_ba});
}

double token_set_ratio(std::string_view a, std::string_view b) {
    return token_set_ratio(utf8_to_u32(a), utf8_to_u32(b));
}

}  // namespace tessera
