#pragma once

#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ocr_engine/affix_classification.h"
#include "core/ocr_engine/line_pipeline.h"
#include "core/ocr_engine/line_read_cache.h"
#include "core/ocr_engine/low_confidence.h"
#include "core/ocr_engine/user_vocabulary.h"
#include "core/ocr_engine/vocabulary.h"
#include "core/utils/result.h"

namespace tessera {

// The relic screens show up to three affix slots of two lines each, cut as
// six line images: a slot's second line is blank, the rest of an affix too
// long for one line, a deep-night negative affix or a note.
inline constexpr size_t AFFIX_SLOT_LINES = 2;

// Raw read: entries is empty or holds the one joined, stripped text.
struct RawResult {
    std::vector<std::string> entries;
    bool success = false;
    double score = 0.0;  // the recogniser's confidence, for measuring tools
};

// The process-wide text recogniser: line recognition, the vocabulary of the
// relic mode in use and its corrector, and the classified read of a relic.
//
// Every read and every vocabulary switch holds the engine lock, and a
// classified read holds it from start to end, so a cleaning run and a shop
// run can never interleave on the engine. A caller that needs several reads
// in a row undisturbed may hold lock() itself (the lock is recursive).
class OCREngine {
  public:
    // Builds the engine on the first call (thread-safe). When the model cannot
    // be loaded it prints "[错误] OCR模型加载失败: ..." and fails with the
    // error text; a later call tries again.
    static Result<OCREngine*> load();
    // The same for tests and benchmarks, where no model ends the program:
    // throws std::runtime_error with the error text.
    static OCREngine& instance();

    // An engine over a given recogniser, loading the normal vocabulary from
    // the resource root. instance() uses the PP-OCR recogniser; tests and
    // tools may pass their own.
    explicit OCREngine(std::unique_ptr<LinePipeline> pipeline);
    ~OCREngine();
    OCREngine(const OCREngine&) = delete;
    OCREngine& operator=(const OCREngine&) = delete;

    RawResult recognize_raw(const cv::Mat& image);
    // With `cache`, a picture the cache holds is not read again.
    std::pair<std::string, double> recognize_single_line(const cv::Mat& image,
                                                         LineReadCache* cache = nullptr);
    bool is_blank_line(const cv::Mat& image, double variance_threshold = 80.0) const;
    // Reads the lines that are not blank into `cache` ahead of a classified
    // read of them (LineReadCache::read_ahead), without a word on the console.
    void read_ahead(const std::vector<cv::Mat>& lines, LineReadCache& cache);
    // The shipped vocabulary of the mode, then the player's own entries.
    bool load_vocabulary(RelicMode mode = RelicMode::NORMAL);

    // A relic's line images, top to bottom, read, split, corrected and signed;
    // the lines of one slot (AFFIX_SLOT_LINES) may be merged, never those of
    // two. The vocabulary is reloaded first when the mode differs or the player's
    // vocabulary of the mode changed. The lines of the returned try that
    // matched nothing or under LOW_CONFIDENCE_SIMILARITY go to `sink`, each
    // with the picture of its own lines, when they are affix text. With
    // `cache` (the run's), a line picture read before is not read again.
    ClassificationResult recognize_with_classification_from_lines(
        const std::vector<cv::Mat>& lines, RelicMode mode = RelicMode::NORMAL,
        LowConfidenceSink* sink = nullptr, LineReadCache* cache = nullptr);

    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() const;

    std::optional<RelicMode> current_mode() const;
    // The active corrector, or nullptr when the vocabulary could not be loaded.
    std::shared_ptr<const EntryCorrector> corrector() const;

    // The pause between two tries of a classified read (0.3 s); tests shorten it.
    void set_retry_pause_ms(int ms) { retry_pause_ms_ = ms; }

  private:
    LineReading _read(const cv::Mat& image);
    // The corrector of a mode, or an error text.
    Result<void> _build_corrector(RelicMode mode);

    mutable std::recursive_mutex mutex_;
    std::unique_ptr<LinePipeline> pipeline_;
    std::shared_ptr<const EntryCorrector> corrector_;
    std::optional<RelicMode> current_mode_;
    AffixSigns signs_;                // of the active vocabulary's shipped entries
    UserVocabularyStamp user_stamp_;  // of the user vocabulary in the active corrector
    int retry_pause_ms_ = 300;
};

}  // namespace tessera
