#include "core/run/stop_key_hold.h"

namespace tessera {

void announce_stop_key(platform::StopKey& stop_key, const std::string& key,
                       std::function<void()> on_press, const LogCallback& log) {
    const std::string error = stop_key.start(key, std::move(on_press));
    if (error.empty()) {
        log("按 " + key + " 可随时停止（游戏窗口在前台时同样有效）", LogLevel::Info);
    } else {
        log("停止快捷键 " + key + " 不可用: " + error + "，请使用停止按钮", LogLevel::Warning);
    }
}

}  // namespace tessera
