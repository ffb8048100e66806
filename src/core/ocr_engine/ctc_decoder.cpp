#include "core/ocr_engine/ctc_decoder.h"

#include <algorithm>
#include <opencv2/core.hpp>

namespace tessera {

namespace {

// The first index of the row's largest value, as std::max_element gives it,
// in two passes the compiler vectorises: the largest value over sixteen
// lanes, then the block of sixteen that holds it first.
int first_max_index(const float* row, int n) {
    constexpr int LANES = 16;
    if (n < LANES)
        return static_cast<int>(std::max_element(row, row + n) - row);
    float lanes[LANES];
    std::copy_n(row, LANES, lanes);
    int i = LANES;
    for (; i + LANES <= n; i += LANES) {
        for (int j = 0; j < LANES; ++j)
            lanes[j] = row[i + j] > lanes[j] ? row[i + j] : lanes[j];
    }
    float best = *std::max_element(lanes, lanes + LANES);
    for (; i < n; ++i)
        best = row[i] > best ? row[i] : best;
    for (int block = 0; block + LANES <= n; block += LANES) {
        bool hit = false;
        for (int j = 0; j < LANES; ++j)
            hit |= row[block + j] == best;
        if (hit)
            return static_cast<int>(std::find(row + block, row + block + LANES, best) - row);
    }
    const int tail = n / LANES * LANES;
    return static_cast<int>(std::find(row + tail, row + n, best) - row);
}

}  // namespace

CtcDecoder::CtcDecoder(std::vector<std::string> characters) : characters_(std::move(characters)) {}

DecodedLine CtcDecoder::decode(const float* probabilities, int steps, int classes,
                               int stride) const {
    DecodedLine line;
    int previous = -1;
    double sum = 0.0;
    int kept = 0;
    const int n = static_cast<int>(characters_.size());
    for (int t = 0; t < steps; ++t) {
        const float* row = probabilities + static_cast<size_t>(t) * stride;
        int best = 0;
        for (int c = 1; c < classes; ++c) {
            if (row[c] > row[best])
                best = c;
        }
        if (best != 0 && best != previous) {
            if (best <= n) {
                line.text += characters_[best - 1];
            } else {
                line.text += ' ';
            }
            sum += row[best];
            ++kept;
        }
        previous = best;
    }
    line.score = kept ? sum / kept : 0.0;
    return line;
}

DecodedLine CtcDecoder::decode_logits(const float* logits, int steps, int classes,
                                      int stride) const {
    DecodedLine line;
    int previous = -1;
    double sum = 0.0;
    int kept = 0;
    const int n = static_cast<int>(characters_.size());
    cv::Mat shifted(1, classes, CV_32F);
    for (int t = 0; t < steps; ++t) {
        const float* row = logits + static_cast<size_t>(t) * stride;
        const int best = first_max_index(row, classes);
        if (best != 0 && best != previous) {
            line.text += best <= n ? characters_[best - 1] : std::string(" ");
            // p(best) = 1 / sum(exp(l - l_best)), with OpenCV's vectorised exp.
            const cv::Mat logit_row(1, classes, CV_32F, const_cast<float*>(row));
            cv::subtract(logit_row, cv::Scalar(row[best]), shifted);
            cv::exp(shifted, shifted);
            sum += 1.0 / cv::sum(shifted)[0];
            ++kept;
        }
        previous = best;
    }
    line.score = kept ? sum / kept : 0.0;
    return line;
}

std::vector<std::string> parse_dictionary(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace tessera
