#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/automation/screen_checks.h"
#include "core/ocr_engine/affix_classification.h"
#include "core/preset_manager/relic_mode.h"

namespace tessera {

class OCREngine;
class LineReadCache;
class LowConfidenceSink;
struct RawResult;

// How a shop run reads the game's text: a region of the screen as it is
// written, and a bought relic's affix lines judged against the vocabulary.
// The OCR engine does both; a test may give a script instead.
class ShopReader {
  public:
    virtual ~ShopReader() = default;
    virtual RawResult read_region(const cv::Mat& image) = 0;
    // Lines the vocabulary barely knew go to `unknown`, when given.
    virtual ClassificationResult read_relic(const std::vector<cv::Mat>& lines, RelicMode mode,
                                            LowConfidenceSink* unknown) = 0;
    // Lines a read_relic is likely to ask for soon, for a reader that can
    // keep what it read; the others need do nothing.
    virtual void read_ahead(const std::vector<cv::Mat>& /*lines*/) {}
    // The screen checks' form of read_region.
    ScreenTextReader text_reader();
};

// The OCR engine's reads; without an engine nothing is ever read. Affix
// lines already read in the run come from `cache` when there is one.
class OcrShopReader : public ShopReader {
  public:
    explicit OcrShopReader(OCREngine* engine, LineReadCache* cache = nullptr)
        : engine_(engine), cache_(cache) {}
    RawResult read_region(const cv::Mat& image) override;
    ClassificationResult read_relic(const std::vector<cv::Mat>& lines, RelicMode mode,
                                    LowConfidenceSink* unknown) override;
    void read_ahead(const std::vector<cv::Mat>& lines) override;

  private:
    OCREngine* engine_;
    LineReadCache* cache_;
};

}  // namespace tessera
