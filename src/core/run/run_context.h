#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "core/run/run_outcome.h"
#include "core/run/run_progress.h"
#include "platform/desktop.h"
#include "platform/log.h"

namespace tessera {

class OCREngine;

using platform::LogLevel;

// One log line of a run: its message and level; the level's name
// (log_level_name) is for the screens and files that show it.
using LogCallback = std::function<void(const std::string& message, LogLevel level)>;

// What a run works with: the desktop, the OCR engine, where its log lines go,
// its running flag and its outcome. Every wait of a run goes through it:
// waits are cut into steps of at most 0.1 s and end as soon as the flag is
// cleared. The game itself, its looks and its inputs, is the game session's
// (game_session.h).
class RunContext {
  public:
    static constexpr double WAIT_STEP = 0.1;

    RunContext(platform::Desktop& desktop, OCREngine* ocr_engine, std::atomic<bool>& running);

    platform::Desktop& desktop() const { return desktop_; }
    OCREngine* ocr_engine() const { return ocr_engine_; }
    void set_ocr_engine(OCREngine* engine) { ocr_engine_ = engine; }

    // Without a callback each line goes to the console as "[{level}] {message}".
    void set_log_callback(LogCallback callback) { log_ = std::move(callback); }
    void log(const std::string& message, LogLevel level = LogLevel::Info) const;

    // Where the run stands, the pauses for the game window included, goes to
    // this callback on the run's thread; none by default.
    void set_progress_callback(ProgressCallback callback) {
        progress_callback_ = std::move(callback);
    }
    void report_progress(int done, int total);

    // Readies a run: running, no stop asked for, no failure. Whoever starts a
    // run on another thread arms it first, so that a stop pressed at once is
    // never undone by the thread starting up.
    void arm();
    // Called by the run itself as it starts: arms it unless that was done.
    void begin();
    // Called by the run as it ends; the outcome stays readable. A flag
    // cleared by anyone but the run itself counts as a stop.
    void end();

    bool is_running() const { return running_.load(); }
    // The player's stop, from any thread.
    void request_stop();
    // The run cannot go on; the first reason is kept. Run thread only.
    void fail(const std::string& reason);
    bool stop_requested() const { return stop_requested_.load(); }
    bool has_failed() const { return !failure_.empty(); }
    // How the run ends, or (while it goes on) would end now; final once the
    // run has ended.
    RunOutcome outcome() const;

    // Sleeps `seconds`; false when the run was stopped before the end.
    bool wait(double seconds);

    // Whether the run waits for the game window to come back to the front.
    void report_pause(bool paused);

  private:
    platform::Desktop& desktop_;
    OCREngine* ocr_engine_;
    std::atomic<bool>& running_;
    std::atomic<bool> stop_requested_{false};
    bool armed_ = false;
    bool ended_ = false;
    std::string failure_;
    LogCallback log_;
    ProgressCallback progress_callback_;
    RunProgress progress_;
};

}  // namespace tessera
