#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/ocr_engine/low_confidence.h"

namespace tessera {

class UnknownAffixStore;

// A run's sink for low-confidence lines: it hands them to a writer thread of
// its own, so a slow or failing disk never holds up the run. A write that
// fails is said once per run through `warn`, always on the run's thread.
class UnknownAffixRecorder : public LowConfidenceSink {
  public:
    using Warn = std::function<void(const std::string& message)>;

    // Lines waiting beyond this are not recorded: the disk is not keeping up.
    static constexpr std::size_t MAX_PENDING = 64;

    UnknownAffixRecorder() = default;
    ~UnknownAffixRecorder() override;
    UnknownAffixRecorder(const UnknownAffixRecorder&) = delete;
    UnknownAffixRecorder& operator=(const UnknownAffixRecorder&) = delete;

    // At a run's start: the player's store, or the one given.
    void start(Warn warn);
    void start(std::shared_ptr<UnknownAffixStore> store, Warn warn);
    void report(const LowConfidenceLine& line) override;
    // At the run's end: waits for the writes still pending.
    void finish();

  private:
    void _write_loop();
    void _warn_once();

    std::shared_ptr<UnknownAffixStore> store_;
    Warn warn_;
    bool warned_ = false;  // run thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<LowConfidenceLine> pending_;
    bool closing_ = false;
    std::string failure_;  // the first write that failed in this run
    std::thread writer_;
};

}  // namespace tessera
