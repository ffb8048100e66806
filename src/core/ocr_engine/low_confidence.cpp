#include "core/ocr_engine/low_confidence.h"

#include <algorithm>

#include "core/ocr_engine/utf8_text.h"

namespace tessera {

namespace {

bool is_ideograph(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F);
}

// A bracket pair without an ideograph inside: a key name, never an affix's.
bool has_key_hint(const std::u32string& text) {
    for (size_t open = text.find(U'【'); open != std::u32string::npos;
         open = text.find(U'【', open + 1)) {
        const size_t close = text.find(U'】', open + 1);
        if (close == std::u32string::npos)
            return false;
        if (std::none_of(text.begin() + open + 1, text.begin() + close, is_ideograph))
            return true;
    }
    return false;
}

cv::Mat stacked(const std::vector<cv::Mat>& images, size_t first, size_t last) {
    if (first >= images.size())
        return {};
    last = std::min(last, images.size() - 1);
    if (first == last)
        return images[first].clone();
    // vconcat wants one width and type; narrower lines are padded with black.
    int width = 0;
    for (size_t i = first; i <= last; ++i)
        width = std::max(width, images[i].cols);
    std::vector<cv::Mat> padded;
    for (size_t i = first; i <= last; ++i) {
        cv::Mat line = images[i];
        if (line.type() != images[first].type())
            continue;
        if (line.cols < width) {
            cv::Mat wide(line.rows, width, line.type(), cv::Scalar::all(0));
            line.copyTo(wide(cv::Rect(0, 0, line.cols, line.rows)));
            line = wide;
        }
        padded.push_back(line);
    }
    cv::Mat out;
    cv::vconcat(padded, out);
    return out;
}

}  // namespace

bool is_affix_text(const std::string& text, const EntryCorrector* vocabulary) {
    const std::u32string s = utf8_to_u32(text);
    if (std::none_of(s.begin(), s.end(), is_ideograph) || has_key_hint(s))
        return false;
    const size_t shortest = vocabulary ? vocabulary->shortest_entry() : 0;
    const size_t longest = vocabulary ? vocabulary->longest_entry() : 0;
    if (s.size() < std::max<size_t>(2, shortest / 2))
        return false;
    return longest == 0 || s.size() <= 2 * longest;
}

std::vector<LowConfidenceLine> low_confidence_lines(
    const std::vector<cv::Mat>& line_images, const std::vector<CorrectionInfo>& infos,
    const std::vector<std::pair<size_t, size_t>>& line_spans, RelicMode mode,
    const EntryCorrector* vocabulary) {
    std::vector<LowConfidenceLine> lines;
    for (size_t i = 0; i < infos.size() && i < line_spans.size(); ++i) {
        const CorrectionInfo& info = infos[i];
        if (info.is_corrected && info.similarity >= LOW_CONFIDENCE_SIMILARITY)
            continue;
        if (info.read_text.empty() || !is_affix_text(info.read_text, vocabulary))
            continue;
        lines.push_back({info.read_text, mode, info.best_entry, info.similarity,
                         stacked(line_images, line_spans[i].first, line_spans[i].second)});
    }
    return lines;
}

}  // namespace tessera
