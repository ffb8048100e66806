#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/ocr_engine/text_postprocess.h"

// Affix lines the vocabulary does not know well enough. The corrector accepts
// matches from 0.7 on, so an affix missing from the vocabulary either drops
// out or turns into a wrong entry without a word; the reads it scored low are
// handed to a sink, with their pictures, for the player to look at.
namespace tessera {

// Under this a match is reported even when it was accepted.
inline constexpr double LOW_CONFIDENCE_SIMILARITY = 0.85;

struct LowConfidenceLine {
    std::string text;        // the read entry as the corrector saw it (normalised)
    std::string mode;        // relic mode of the vocabulary it was matched against
    std::string best_entry;  // the nearest entry; empty when there was none
    double similarity = 0.0;
    cv::Mat image;           // the line image it was read from (two stacked when merged)
};

// Receives the low-confidence lines of a classified read. Called on the
// reading thread with the engine locked, so it must be quick and never throw.
class LowConfidenceSink {
  public:
    virtual ~LowConfidenceSink() = default;
    virtual void report(const LowConfidenceLine& line) = 0;
};

// The low-confidence lines of one try: `line_texts` are the non-empty line
// reads with `line_images` the images they came from, `entries` the split of
// their joined text and `infos` its correction.
std::vector<LowConfidenceLine> low_confidence_lines(const std::vector<std::string>& line_texts,
                                                    const std::vector<cv::Mat>& line_images,
                                                    const std::vector<std::string>& entries,
                                                    const std::vector<CorrectionInfo>& infos,
                                                    const std::string& mode);

}  // namespace tessera
