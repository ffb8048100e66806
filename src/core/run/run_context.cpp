#include "core/run/run_context.h"

#include <algorithm>

#include "core/utils/console.h"
#include "platform/log.h"

namespace tessera {

RunContext::RunContext(platform::Desktop& desktop, OCREngine* ocr_engine,
                       std::atomic<bool>& running)
    : desktop_(desktop), ocr_engine_(ocr_engine), running_(running) {}

void RunContext::log(const std::string& message, LogLevel level) const {
    if (log_) {
        log_(message, level);
        // The page shows the line; the log file keeps it as the console would.
        platform::log_file_line(level, message);
    } else {
        console_line("[" + std::string(platform::log_level_name(level)) + "] " + message);
    }
}

void RunContext::report_progress(int done, int total) {
    progress_.done = done;
    progress_.total = total;
    if (progress_callback_)
        progress_callback_(progress_);
}

void RunContext::report_pause(bool paused) {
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

}  // namespace tessera
