#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "core/run/run_outcome.h"
#include "core/run/run_progress.h"
#include "platform/desktop.h"

namespace tessera {

class OCREngine;

// One log line of a run: message and level ("INFO", "SUCCESS", "WARNING",
// "ERROR" or "DEBUG").
using LogCallback = std::function<void(const std::string& message, const std::string& level)>;

// What became of one key press or click.
enum class KeySend {
    SENT,         // the game had the keyboard before and after
    NOT_SENT,     // stopped while the game was in the background, or its window is gone
    FOCUS_MOVED,  // sent, but the game lost the keyboard around it: it may have gone elsewhere
};

// What a run works with: the desktop, the OCR engine, where its log lines go,
// its running flag and its outcome. Every wait and every input of a run goes
// through it: waits are cut into steps of at most 0.1 s and end as soon as the
// flag is cleared, and keys and clicks reach only the game window, and only
// while it is the active one.
class RunContext {
  public:
    static constexpr double WAIT_STEP = 0.1;

    RunContext(platform::Desktop& desktop, OCREngine* ocr_engine, std::atomic<bool>& running);

    platform::Desktop& desktop() const { return desktop_; }
    OCREngine* ocr_engine() const { return ocr_engine_; }
    void set_ocr_engine(OCREngine* engine) { ocr_engine_ = engine; }

    // Without a callback each line goes to the console as "[{level}] {message}".
    void set_log_callback(LogCallback callback) { log_ = std::move(callback); }
    void log(const std::string& message, const std::string& level = "INFO") const;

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

    // The window inputs go to, found once per run (0 and empty: none).
    void set_game_window(platform::WindowHandle handle, const std::string& title);
    platform::WindowHandle game_window() const { return game_handle_; }

    // A key press or a click, sent once the game window is active. While
    // another window has the keyboard nothing is sent: the run waits (a stop
    // ends the wait), saying so once when it pauses and once when it goes on,
    // and puts the pointer back where the run left it before going on. A
    // stopped run still sends while the game is active, so that a pass under
    // way finishes whole. A game window that is gone fails the run.
    KeySend press_key(const std::string& key);
    KeySend left_click();
    // Pointer moves go anywhere: they type nothing. The last one is restored
    // after a pause, as the player may have moved the pointer meanwhile.
    void move_pointer(int x, int y);

  private:
    // True once the game window has the keyboard.
    bool _await_game_focus();
    template <typename Send>
    KeySend _send(Send send);
    void _report_pause(bool paused);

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
    platform::WindowHandle game_handle_ = 0;
    std::string game_title_;
    std::optional<platform::ScreenPoint> pointer_;
};

}  // namespace tessera
