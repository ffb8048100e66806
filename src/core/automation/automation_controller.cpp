#include "core/automation/automation_controller.h"

#include "core/automation/console.h"
#include "core/automation/frame.h"
#include "platform/desktop.h"

namespace tessera {

void AutomationController::press_key(const std::string& key, double duration) {
    platform::desktop().press_key(key);
    sleep(duration);
}

void AutomationController::move_mouse(int x, int y) {
    platform::desktop().move_pointer(x, y);
}

void AutomationController::click(int x, int y, const std::string& button) {
    if (button != "left") {
        console_line("[警告] 不支持的鼠标按键: " + button);
        return;
    }
    move_mouse(x, y);
    sleep(0.1);
    platform::desktop().left_click();
}

std::optional<cv::Mat> AutomationController::screenshot() {
    auto image = platform::desktop().capture_screen();
    if (!image) {
        console_line("[错误] 截图失败: " + image.error());
        return std::nullopt;
    }
    return to_bgr(*image);
}

void AutomationController::sleep(double seconds) {
    platform::desktop().wait(seconds);
}

}  // namespace tessera
