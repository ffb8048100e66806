#include "platform/desktop.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace tessera::platform {
namespace {

std::mutex desktop_mutex;
std::unique_ptr<Desktop> native_desktop;
std::unique_ptr<Desktop> override_desktop;

}  // namespace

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

Desktop& desktop() {
    std::lock_guard lock(desktop_mutex);
    if (override_desktop)
        return *override_desktop;
    if (!native_desktop)
        native_desktop = create_native_desktop();
    return *native_desktop;
}

std::unique_ptr<Desktop> set_desktop(std::unique_ptr<Desktop> replacement) {
    std::lock_guard lock(desktop_mutex);
    auto previous = std::move(override_desktop);
    override_desktop = std::move(replacement);
    return previous;
}

}  // namespace tessera::platform
