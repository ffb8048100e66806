#pragma once

#include <string>
#include <vector>

// Greedy CTC decoding of the recognition model's per-step class probabilities.
namespace tessera {

struct DecodedLine {
    std::string text;
    double score = 0.0;  // mean probability of the kept characters; 0 when none
};

class CtcDecoder {
  public:
    // `characters` are the dictionary's lines; class 0 is the blank, class
    // k (1..n) the k-th character and class n + 1 the space.
    explicit CtcDecoder(std::vector<std::string> characters);

    // `probabilities` holds `steps` rows of `classes` values; `stride` is the
    // distance between rows. Repeats collapse, blanks drop out.
    DecodedLine decode(const float* probabilities, int steps, int classes, int stride) const;
    // The same from logits (before the softmax): the softmax is computed only
    // for the steps whose character is kept.
    DecodedLine decode_logits(const float* logits, int steps, int classes, int stride) const;

    int class_count() const { return static_cast<int>(characters_.size()) + 2; }

  private:
    std::vector<std::string> characters_;
};

// The lines of a PP-OCR dictionary file (a trailing CR is dropped, the BOM too).
std::vector<std::string> parse_dictionary(const std::string& text);

}  // namespace tessera
