#include "core/run/run_context.h"

#include <algorithm>

#include "core/utils/console.h"

namespace tessera {

RunContext::RunContext(platform::Desktop& desktop, OCREngine* ocr_engine,
                       std::atomic<bool>& running)
    : desktop_(desktop), ocr_engine_(ocr_engine), running_(running) {}

void RunContext::log(const std::string& message, const std::string& level) const {
    if (log_) {
        log_(message, level);
    } else {
        console_line("[" + level + "] " + message);
    }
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

void RunContext::set_game_window(const std::string& title) {
    game_title_ = title;
}

bool RunContext::_await_game_focus() {
    bool paused = false;
    for (;;) {
        // Looked up by title each time: a restarted game has a new handle.
        const platform::WindowHandle game =
            game_title_.empty() ? 0 : desktop_.find_window(game_title_);
        if (game == 0) {
            log(game_title_.empty() ? "未找到游戏窗口，不发送按键" : "游戏窗口已关闭，停止发送按键",
                "ERROR");
            stop();
            return false;
        }
        if (desktop_.is_window_active(game)) {
            if (paused) {
                log("游戏窗口已回到前台，继续发送按键", "INFO");
            }
            return true;
        }
        if (!paused) {
            log("游戏窗口不在前台，已暂停发送按键", "WARNING");
            paused = true;
        }
        if (!wait(WAIT_STEP)) {
            return false;
        }
    }
}

bool RunContext::press_key(const std::string& key) {
    if (!_await_game_focus()) {
        return false;
    }
    return desktop_.press_key(key);
}

bool RunContext::left_click() {
    if (!_await_game_focus()) {
        return false;
    }
    desktop_.left_click();
    return true;
}

void RunContext::move_pointer(int x, int y) {
    desktop_.move_pointer(x, y);
}

}  // namespace tessera
