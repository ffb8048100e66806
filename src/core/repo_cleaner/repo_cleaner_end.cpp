// The end of a cleaning run: its closing lines, the final sale of the marked
// relics and the block that says what the game still holds marked.
#include "core/repo_cleaner/repo_cleaner.h"

namespace tessera {
namespace {

const std::string RULE(50, '=');

}  // namespace

void RepoCleaner::_finish_loop(Walk& walk) {
    const RunOutcome outcome = run_.outcome();
    const std::string what = walk.plan.preview ? "预览" : "清理";
    if (outcome.failed()) {
        run_.log(what + "失败: " + outcome.reason, LogLevel::Error);
    } else {
        run_.log(what + (outcome.stopped() ? "已停止" : "完成"),
                 outcome.stopped() ? LogLevel::Info : LogLevel::Success);
    }
    _log_stats();
    if (walk.plan.preview) {
        run_.log("预览共 " + std::to_string(preview_.size()) + " 个遗物，未执行任何售出或收藏",
                 LogLevel::Success);
        return;
    }
    if (walk.reached_end && walk.options.action == CleaningAction::SELL && !walk.marked.empty()) {
        _final_sale(walk);
    }
}

// Sold only when both keys went to the game and the marked relics left the
// screen; otherwise the marks stay and the closing block says what to do.
void RepoCleaner::_final_sale(Walk& walk) {
    run_.log("执行售出操作 (" + std::to_string(walk.marked.size()) + "个遗物)...");
    settled_.mark_before();
    if (settled_.press("3") == KeySend::NOT_SENT) {
        run_.log("售出按键未能发送，未执行售出", LogLevel::Error);
        return;
    }
    // Stopped while the sale dialog opens: no confirmation into an unknown
    // screen.
    if (!run_.wait(0.5)) {
        return;
    }
    settled_.mark_before();
    if (settled_.press("f") == KeySend::NOT_SENT) {
        run_.log("售出按键未能发送，未执行售出", LogLevel::Error);
        return;
    }
    run_.wait(0.5);
    const SettledFrame after = settled_.capture();
    if (!after.frame || !after.moved) {
        run_.log("未能确认售出（界面没有变化）", LogLevel::Error);
        return;
    }
    run_.log("售出完成", LogLevel::Success);
    stats_.sold += static_cast<int>(walk.marked.size());
    if (!walk.marked.empty()) {
        const std::size_t count = walk.marked.size();
        qualified_relics_.insert(qualified_relics_.end(), walk.marked.begin(), walk.marked.end());
        run_.log("已记录 " + std::to_string(count) + " 个售出遗物到仪表盘");
        walk.marked.clear();
    }
}

void RepoCleaner::_log_stats() {
    run_.log(RULE);
    run_.log("清理统计");
    run_.log(RULE);
    run_.log("总检测数: " + std::to_string(stats_.total_detected));
    run_.log("合格: " + std::to_string(stats_.qualified), LogLevel::Success);
    run_.log("不合格: " + std::to_string(stats_.unqualified));
    run_.log("跳过: " + std::to_string(stats_.skipped));
    run_.log("售出: " + std::to_string(stats_.sold));
    run_.log("收藏: " + std::to_string(stats_.favorited));
    run_.log("取消收藏: " + std::to_string(stats_.unfavorited));
    run_.log(RULE);
}

void RepoCleaner::_close(Walk& walk) {
    // Marks the game still holds, whatever ended the run: the player sells
    // them or leaves the screen, which drops them.
    // A mark whose key was sent but that no look confirmed may be held too.
    const bool unconfirmed = walk.pending_mark.has_value();
    if (!walk.marked.empty() || unconfirmed) {
        run_.log(RULE, LogLevel::Warning);
        run_.log(run_.has_failed() ? "清理未完成，已选中的遗物尚未售出" : "检测到手动停止",
                 LogLevel::Warning);
        run_.log("游戏内已选中 " + std::to_string(walk.marked.size()) + " 个遗物待售出",
                 LogLevel::Warning);
        if (unconfirmed)
            run_.log("另有 1 个遗物可能已被选中（已按F键，画面未确认），请在游戏中查看",
                     LogLevel::Warning);
        run_.log("请手动完成售出操作：", LogLevel::Warning);
        run_.log("  1. 按数字键3打开售出界面");
        run_.log("  2. 按F键确认售出");
        run_.log(RULE, LogLevel::Warning);
    }
    walk.pending_mark.reset();
}

}  // namespace tessera
