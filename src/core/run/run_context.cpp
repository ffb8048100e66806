#include "core/run/run_context.h"

#include <algorithm>

#include "core/utils/console.h"
#include "platform/log.h"

namespace tessera {

RunContext::RunContext(platform::Desktop& desktop, OCREngine* ocr_engine,
                       std::atomic<bool>& running)
    : desktop_(desktop), ocr_engine_(ocr_engine), running_(running) {}

void RunContext::log(const std::string& message, const std::string& level) const {
    if (log_) {
        log_(message, level);
        // The page shows the line; the log file keeps it as the console would.
        platform::log_file_line(platform::parse_log_level(level).value_or(platform::LogLevel::Info),
                                message);
    } else {
        console_line("[" + level + "] " + message);
    }
}

void RunContext::report_progress(int done, int total) {
    progress_.done = done;
    progress_.total = total;
    if (progress_callback_)
        progress_callback_(progress_);
}

void RunContext::_report_pause(bool paused) {
    progress_.paused = paused;
    if (progress_callback_)
        progress_callback_(progress_);
}

void RunContext::arm() {
    failure_.clear();
    stop_requested_.store(false);
    running_.store(true);
    armed_ = true;
    ended_ = false;
}

void RunContext::begin() {
    if (!armed_)
        arm();
    pointer_.reset();
    progress_ = {};
}

void RunContext::end() {
    // A run that ends on its own leaves the flag set; one cleared from
    // outside (a signal handler may only store a flag) was stopped.
    if (!running_.load() && failure_.empty())
        stop_requested_.store(true);
    running_.store(false);
    armed_ = false;
    ended_ = true;
}

void RunContext::request_stop() {
    stop_requested_.store(true);
    running_.store(false);
}

void RunContext::fail(const std::string& reason) {
    if (failure_.empty())
        failure_ = reason.empty() ? std::string("未知错误") : reason;
    running_.store(false);
}

// While the run goes on, a flag cleared from outside is a stop already.
RunOutcome RunContext::outcome() const {
    if (!failure_.empty())
        return {RunOutcome::Kind::FAILED, failure_};
    if (stop_requested_.load() || (!ended_ && !running_.load()))
        return {RunOutcome::Kind::STOPPED, {}};
    return {};
}

bool RunContext::wait(double seconds) {
    double remaining = seconds;
    while (remaining > 1e-9) {
        if (!is_running()) {
            return false;
        }
        const double step = std::min(WAIT_STEP, remaining);
        desktop_.wait(step);
        remaining -= step;
    }
    return is_running();
}

void RunContext::set_game_window(platform::WindowHandle handle, const std::string& title) {
    game_handle_ = handle;
    game_title_ = title;
}

bool RunContext::_await_game_focus() {
    bool paused = false;
    for (;;) {
        if (game_handle_ == 0) {
            log("未找到游戏窗口，不发送按键", "ERROR");
            fail("未找到游戏窗口");
            return false;
        }
        if (desktop_.is_window_active(game_handle_)) {
            if (paused) {
                log("游戏窗口已回到前台，继续发送按键", "INFO");
                _report_pause(false);
                // The player may have used the pointer meanwhile; the game
                // reads it on the next key.
                if (pointer_) {
                    desktop_.move_pointer(pointer_->x, pointer_->y);
                    desktop_.wait(WAIT_STEP);
                }
            }
            return true;
        }
        // Only while the game is in the background is the window looked up
        // again: a closed game never gets the keyboard back.
        if (desktop_.find_window(game_title_) != game_handle_) {
            log("游戏窗口已关闭，停止发送按键", "ERROR");
            fail("游戏窗口已关闭");
            return false;
        }
        if (!paused) {
            log("游戏窗口不在前台，已暂停发送按键", "WARNING");
            paused = true;
            _report_pause(true);
        }
        if (!wait(WAIT_STEP)) {
            return false;
        }
    }
}

// X11 has no "press only if focused": the check right before and the look
// right after narrow the window in which a key can reach another program to
// the send itself, and tell the caller when it may have.
template <typename Send>
KeySend RunContext::_send(Send send) {
    if (!_await_game_focus()) {
        return KeySend::NOT_SENT;
    }
    if (!send()) {
        return KeySend::NOT_SENT;
    }
    if (!desktop_.is_window_active(game_handle_)) {
        console_line("[警告] 按键发送时游戏窗口失去焦点");
        return KeySend::FOCUS_MOVED;
    }
    return KeySend::SENT;
}

KeySend RunContext::press_key(const std::string& key) {
    return _send([&] { return desktop_.press_key(key); });
}

KeySend RunContext::left_click() {
    return _send([&] {
        desktop_.left_click();
        return true;
    });
}

void RunContext::move_pointer(int x, int y) {
    pointer_ = platform::ScreenPoint{x, y};
    desktop_.move_pointer(x, y);
}

}  // namespace tessera
