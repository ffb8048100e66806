#include "platform/desktop.h"

#include <algorithm>

#include "platform/stop_key.h"

#include <chrono>
#include <thread>

namespace tessera::platform {

void Desktop::wait(double seconds) {
    if (seconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

Result<ScreenImage> Desktop::capture_window(WindowHandle window, const ScreenRect& rect) {
    const auto origin = client_to_screen(window, {rect.left, rect.top});
    if (!origin)
        return Result<ScreenImage>::fail(origin.error());
    return capture({origin->x, origin->y, rect.width, rect.height});
}

CaptureChoice Desktop::choose_capture(WindowHandle, CaptureMethod wanted) {
    CaptureChoice choice;
    choice.method = "本平台唯一的截图方式";
    choice.only_way = true;
    if (wanted != CaptureMethod::Auto) {
        choice.passed_over.push_back(std::string(capture_method_name(wanted)) +
                                     ": 只在 Windows 上可用");
    }
    return choice;
}

Result<void> Desktop::check_input_reaches(WindowHandle) {
    return Result<void>::ok();
}

std::string StopKey::start(const std::string& key, std::function<void()> on_press) {
    stop();
    if (!is_stop_key_name(key))
        return "不支持的停止快捷键: " + key;
    return _grab(key, std::move(on_press));
}

bool is_stop_key_name(std::string_view name) {
    return std::find(STOP_KEY_NAMES.begin(), STOP_KEY_NAMES.end(), name) != STOP_KEY_NAMES.end();
}

}  // namespace tessera::platform
