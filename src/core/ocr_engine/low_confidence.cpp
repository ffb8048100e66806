#include "core/ocr_engine/low_confidence.h"

#include <algorithm>

namespace tessera {

namespace {

// The read line each entry came from. Splitting line by line gives the same
// entries as splitting the joined text, except where a separator rule joins
// across a line break; then each entry is pictured by all the lines.
std::vector<std::pair<size_t, size_t>> entry_lines(const std::vector<std::string>& line_texts,
                                                   const std::vector<std::string>& entries) {
    std::vector<std::pair<size_t, size_t>> spans;
    std::vector<std::string> per_line;
    for (size_t i = 0; i < line_texts.size(); ++i) {
        for (auto& entry : split_entries(line_texts[i])) {
            per_line.push_back(std::move(entry));
            spans.emplace_back(i, i);
        }
    }
    if (per_line != entries) {
        const size_t last = line_texts.empty() ? 0 : line_texts.size() - 1;
        spans.assign(entries.size(), {0, last});
    }
    return spans;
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

std::vector<LowConfidenceLine> low_confidence_lines(const std::vector<std::string>& line_texts,
                                                    const std::vector<cv::Mat>& line_images,
                                                    const std::vector<std::string>& entries,
                                                    const std::vector<CorrectionInfo>& infos,
                                                    const std::string& mode) {
    const auto spans = entry_lines(line_texts, entries);
    std::vector<LowConfidenceLine> lines;
    size_t entry = 0;
    for (const CorrectionInfo& info : infos) {
        const size_t used = static_cast<size_t>(std::max(info.entries_used, 1));
        const size_t first = entry;
        entry += used;
        if (info.is_corrected && info.similarity >= LOW_CONFIDENCE_SIMILARITY)
            continue;
        if (info.read_text.empty() || first >= spans.size())
            continue;
        const size_t last = std::min(entry, spans.size()) - 1;
        lines.push_back({info.read_text, mode, info.best_entry, info.similarity,
                         stacked(line_images, spans[first].first, spans[last].second)});
    }
    return lines;
}

}  // namespace tessera
