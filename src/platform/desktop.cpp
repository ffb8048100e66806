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

Result<void> Desktop::read_window(WindowHandle window, const ScreenRect& rect,
                                  const std::function<void(const PixelRows&)>& use) {
    const auto image = capture_window(window, rect);
    if (!image)
        return Result<void>::fail(image.error());
    if (image->width <= 0 || image->height <= 0 ||
        image->bgrx.size() != std::size_t(image->width) * image->height * 4) {
        return Result<void>::fail("截图数据不完整");
    }
    use({image->width, image->height, std::size_t(image->width) * 4, image->bgrx.data()});
    return Result<void>::ok();
}

bool Desktop::window_may_have_changed(WindowHandle) {
    return true;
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
