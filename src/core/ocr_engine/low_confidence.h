#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/ocr_engine/text_postprocess.h"
#include "core/preset_manager/relic_mode.h"

// Affix lines the vocabulary does not know well enough. The corrector accepts
// matches from 0.7 on, so an affix missing from the vocabulary either drops
// out or turns into a wrong entry without a word; the reads it scored low are
// handed to a sink, with their pictures, for the player to look at.
namespace tessera {

// Under this a match is reported even when it was accepted.
inline constexpr double LOW_CONFIDENCE_SIMILARITY = 0.85;

struct LowConfidenceLine {
    std::string text;        // the read entry as the corrector saw it (normalised)
    RelicMode mode = RelicMode::NORMAL;  // of the vocabulary it was matched against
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

// Whether a read can be affix text at all, so that other text read in the
// affix area (the purchase dialog's key hints, stray marks) never reaches the
// unknown-affix list: it holds an ideograph, no key name in brackets such as
// "【F2】" (the brackets of affixes hold a character's name), and it is no
// shorter than half the vocabulary's shortest entry (two at least) and no
// longer than a slot's two lines can hold, twice its longest.
bool is_affix_text(const std::string& text, const EntryCorrector* vocabulary);

// The low-confidence lines of one try: `infos` the correction of the read
// entries, `line_spans` the first and last line image each info was read
// from, indexes into `line_images`. Text that is not affix text is left out.
std::vector<LowConfidenceLine> low_confidence_lines(
    const std::vector<cv::Mat>& line_images, const std::vector<CorrectionInfo>& infos,
    const std::vector<std::pair<size_t, size_t>>& line_spans, RelicMode mode,
    const EntryCorrector* vocabulary);

}  // namespace tessera
