#pragma once

#include <cstddef>
#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/ocr_engine/line_pipeline.h"
#include "platform/log.h"

// What one run's affix line pictures were read as. Relics share their
// effects, so many lines of a repository are pictures the run has read
// already; a picture met again is answered from here instead of the
// recogniser.
namespace tessera {

struct LineCacheCounts {
    int lines = 0;       // lines asked for
    int hits = 0;        // of them, answered from the cache
    int mismatches = 0;  // verifying: hits whose fresh read differed
    int read_ahead = 0;  // pictures read before they were asked for
};

// Owned by one run and used on its thread only (the engine lock is held
// around every read anyway). start() and finish() bound its life, so that
// nothing read before a recalibration or a vocabulary change outlives the run.
class LineReadCache {
  public:
    using Reader = std::function<LineReading(const cv::Mat& image)>;
    using Log = std::function<void(const std::string& message, platform::LogLevel level)>;

    // What one run keeps at most; past either bound new pictures are read
    // and not kept. A 1080p affix line takes about 20 KB (a 300-relic
    // repository: some 400 pictures, 7.4 MiB), a 4K one four times that.
    static constexpr std::size_t MAX_ENTRIES = 4096;
    static constexpr std::size_t MAX_BYTES = std::size_t{64} << 20;

    // Empties the cache and its counts for a new run. Verifying (every hit
    // read again and compared) when TESSERA_OCR_CACHE_VERIFY is "1".
    void start();
    // Gives the run's log its summary() when the run read any affix line,
    // and empties the cache; the counts stay readable until the next start.
    void finish(const Log& log);
    // "文字识别缓存: 命中 X / 共 Y 行" (the mismatches added when
    // verifying), a debug line unless a hit was wrong.
    std::pair<std::string, platform::LogLevel> summary() const;

    // What `read` gives for `image`: the kept reading of the same picture,
    // or a fresh read, kept when it did not fail.
    LineReading read(const cv::Mat& image, const Reader& read);
    // Reads and keeps `image` when the cache does not hold it yet, so that
    // a read asked for later is a hit: for time the run would spend waiting
    // anyway. Not counted as asked for; nothing when the cache is off.
    void read_ahead(const cv::Mat& image, const Reader& read);

    // Off, every line is read, for measuring what the cache saves; start()
    // leaves this as it is.
    void set_enabled(bool enabled) { enabled_ = enabled; }
    void set_verify(bool verify) { verify_ = verify; }
    bool verifying() const { return verify_; }
    const LineCacheCounts& counts() const { return counts_; }
    std::size_t entries() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }

    // The picture as the recogniser reads it: its size and the bytes of its
    // text columns in BGR, after the recogniser's own trim. Empty when the
    // recogniser would read nothing from it or refuse it.
    static std::string key_of(const cv::Mat& image);

  private:
    void _keep(std::string key, const LineReading& reading);

    std::unordered_map<std::string, LineReading> entries_;
    std::size_t bytes_ = 0;
    LineCacheCounts counts_;
    bool enabled_ = true;
    bool verify_ = false;
};

}  // namespace tessera
