#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Fuzzy string similarity with rapidfuzz's semantics, on Unicode code points.
namespace tessera {

// Length of the longest common subsequence, bit-parallel (Hyyrö), so that a
// vocabulary scan stays far below a millisecond.
size_t lcs_length(std::u32string_view a, std::u32string_view b);

// Normalised Indel similarity, 0 to 100: 100 * 2 * LCS / (len_a + len_b);
// 100 when both are empty.
double indel_ratio(std::u32string_view a, std::u32string_view b);

// rapidfuzz.fuzz.token_set_ratio, 0 to 100. Tokens are split at Unicode
// white space; an empty text (or one of only white space) scores 0.
double token_set_ratio(std::u32string_view a, std::u32string_view b);
double token_set_ratio(std::string_view a, std::string_view b);

// One side of many comparisons, with its match masks built once. Used for
// texts without white space, where token_set_ratio reduces to indel_ratio.
class LcsPattern {
  public:
    explicit LcsPattern(std::u32string_view pattern);
    size_t lcs_with(std::u32string_view other) const;
    size_t size() const { return length_; }

  private:
    // Sorted (code point, block masks) pairs; words_ 64-bit blocks per mask.
    std::vector<std::pair<char32_t, size_t>> index_;
    std::vector<uint64_t> masks_;
    size_t words_ = 0;
    size_t length_ = 0;
};

}  // namespace tessera
