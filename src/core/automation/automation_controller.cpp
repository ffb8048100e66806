#include "core/automation/automation_controller.h"

#include "core/run/run_context.h"
#include "core/utils/console.h"

namespace tessera {

void AutomationController::press_key(const std::string& key, double duration) {
    run_.press_key(key);
    sleep(duration);
}

void AutomationController::move_mouse(int x, int y) {
    run_.move_pointer(x, y);
}

void AutomationController::click(int x, int y, const std::string& button) {
    if (button != "left") {
        console_line("[警告] 不支持的鼠标按键: " + button);
        return;
    }
    move_mouse(x, y);
    sleep(0.1);
    run_.left_click();
}

void AutomationController::sleep(double seconds) {
    run_.wait(seconds);
}

}  // namespace tessera
