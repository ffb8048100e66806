#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/desktop.h"

namespace tessera {

class OCREngine;

// One log line of a run: message and level ("INFO", "SUCCESS", "WARNING",
// "ERROR" or "DEBUG").
using LogCallback = std::function<void(const std::string& message, const std::string& level)>;

// What a run works with: the desktop, the OCR engine, where its log lines go
// and its running flag. Every wait and every input of a run goes through it:
// waits are cut into steps of at most 0.1 s and end as soon as the flag is
// cleared, and keys and clicks reach only the game window, and only while it
// is the active one.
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

    bool is_running() const { return running_.load(); }
    void stop() { running_.store(false); }

    // Sleeps `seconds`; false when the run was stopped before the end.
    bool wait(double seconds);

    // The window inputs may go to, by its exact title (empty: none known).
    void set_game_window(const std::string& title);

    // A key press or a click, sent once the game window is active. While
    // another window has the keyboard nothing is sent: the run waits (a stop
    // ends the wait), saying so once when it pauses and once when it goes on.
    // A stopped run still sends while the game is active, so that a pass
    // under way finishes whole. False when nothing was sent (stopped while
    // paused, or the game window is gone, which also stops the run).
    bool press_key(const std::string& key);
    bool left_click();
    // Pointer moves go anywhere: they type nothing.
    void move_pointer(int x, int y);

  private:
    // True once the game window has the keyboard.
    bool _await_game_focus();

    platform::Desktop& desktop_;
    OCREngine* ocr_engine_;
    std::atomic<bool>& running_;
    LogCallback log_;
    std::string game_title_;
};

}  // namespace tessera
