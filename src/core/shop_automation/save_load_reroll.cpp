#include "core/shop_automation/save_load_reroll.h"

#include <array>
#include <utility>

#include "core/automation/failed_check_picture.h"
#include "core/automation/screen_checks.h"
#include "core/save_manager/save_manager.h"

namespace tessera {
namespace {

// Closes the purchase screen, opens the pause menu's system tab and answers
// "return to title" with yes; the last key goes without a wait.
constexpr std::array<std::pair<const char*, double>, 7> QUIT_TO_TITLE_KEYS{{
    {"q", 0.5},
    {"escape", 0.5},
    {"f1", 0.3},
    {"up", 0.3},
    {"f", 0.3},
    {"f", 0.3},
    {"left", 0.3},
}};

}  // namespace

bool SaveLoadReroll::run() {
    if (!options_.save_manager || options_.steam_id.empty() || options_.backup_path.empty()) {
        tools_.log("存档恢复参数缺失", LogLevel::Error);
        return false;
    }
    tools_.log("开始退出到标题画面...");
    if (!_quit_to_title())
        return false;
    tools_.log("等待返回首页画面...");
    if (!tools_.run.wait(5.0))
        return false;
    tools_.log("恢复存档...");
    const SaveResult restored =
        options_.save_manager->restore_save(options_.steam_id, options_.backup_path);
    if (!restored) {
        tools_.log("存档恢复失败: " + restored.error(), LogLevel::Error);
        return false;
    }
    tools_.log("存档恢复成功", LogLevel::Success);
    tools_.log("读取存档并等待进入游戏...");
    if (!_wait_for_game_world())
        return false;
    if (!tools_.run.wait(2.0))
        return false;
    tools_.log("已重新进入游戏，继续购买", LogLevel::Success);
    return true;
}

// A stop between two keys ends the sequence there rather than sending the
// rest without their waits.
bool SaveLoadReroll::_quit_to_title() {
    for (const auto& [key, seconds] : QUIT_TO_TITLE_KEYS) {
        tools_.settled.press(key);
        if (!tools_.run.wait(seconds))
            return false;
    }
    tools_.settled.press("f");
    return tools_.run.is_running();
}

// "f" on the title loads the save; the world shows a plain number in the
// corner where the title shows its version.
bool SaveLoadReroll::_wait_for_game_world() {
    std::optional<Frame> frame;
    ScreenReading corner{layout::GAME_DETECT_REGION, {}, {}};
    for (int attempt = 1; attempt <= GAME_DETECT_ATTEMPTS; ++attempt) {
        if (!tools_.run.is_running())
            return false;
        tools_.settled.press("f");
        if (!tools_.run.wait(0.5))
            return false;
        frame = tools_.session.look();
        if (!frame)
            continue;
        corner = read_world_corner(*frame, text_);
        if (corner.passed) {
            tools_.log("检测到游戏界面（识别到: " + corner.text_read() + "）", LogLevel::Success);
            return true;
        }
    }
    report_failed_check(tools_.run, frame, corner.region, "game_world", "读档后的游戏界面",
                        corner.text_read());
    tools_.log("等待进入游戏超时", LogLevel::Error);
    return false;
}

}  // namespace tessera
