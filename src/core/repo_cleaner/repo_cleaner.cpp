#include "core/repo_cleaner/repo_cleaner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <tuple>

#include "core/automation/failed_check_picture.h"
#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_detector/relic_detector.h"
#include "core/relic_detector/relic_states.h"
#include "core/run/run_skeleton.h"
#include "core/utils/console.h"

namespace tessera {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string secs(double seconds) {
    return fixed(seconds, 3);
}

}  // namespace

RepoCleaner::RepoCleaner(PresetManager& preset_manager, OCREngine* ocr_engine,
                         RelicDetector& relic_detector, platform::Desktop& desktop)
    : preset_manager_(preset_manager),
      ocr_engine_(ocr_engine),
      relic_detector_(relic_detector),
      run_(desktop, ocr_engine, is_running),
      session_(run_),
      repository_filter_(session_, run_, ocr_engine),
      settled_(session_, run_, {layout::AFFIX_AREA, layout::GRID_AREA}) {}

void RepoCleaner::set_ocr_engine(OCREngine* engine) {
    ocr_engine_ = engine;
    run_.set_ocr_engine(engine);
}

void RepoCleaner::start_cleaning(RelicMode mode, CleaningAction action, int max_relics,
                                 bool allow_operate_favorited, bool require_double,
                                 LogCallback log_callback, CleaningPlan plan) {
    run_.set_log_callback(std::move(log_callback));
    preview_.clear();
    stats_ = CleaningStats();
    qualified_relics_.clear();
    settled_.reset();
    Walk walk;
    walk.options = {mode, action, allow_operate_favorited, require_double, {}, {}, {}};
    walk.plan = std::move(plan);
    walk.limit = max_relics;
    RunPlan run_plan;
    run_plan.lookup_line = "正在检测游戏窗口...";
    run_plan.no_window_hint = "请先启动游戏，再开始清理";
    run_plan.start_wait_line = "等待3秒，请切换到游戏遗物仪式界面...";
    run_plan.error_prefix = "清理过程出错";
    run_skeleton(run_, session_, run_plan,
                 {[this] {
                      unknown_affixes_.start([this](const std::string& message) {
                          run_.log(message, LogLevel::Warning);
                      });
                      _log_icon_sources();
                      line_cache_.start();
                  },
                  {},
                  [this, &walk] {
                      if (!_prepare(walk))
                          return;
                      _relic_loop(walk);
                      if (!walk.early_end)
                          _finish_loop(walk);
                  },
                  [this, &walk] {
                      _close(walk);
                      unknown_affixes_.finish();
                      line_cache_.finish([this](const std::string& message, LogLevel level) {
                          run_.log(message, level);
                      });
                  }});
    run_.set_log_callback({});
}

// A calibration made since the last run counts from this one on.
void RepoCleaner::_log_icon_sources() {
    relic_detector_.reload_icons();
    for (const auto& [icon, source, loaded] :
         {std::tuple{CalibratedIcon::CUP, relic_detector_.cup_source(),
                     relic_detector_.has_cup_template()},
          std::tuple{CalibratedIcon::BOOKMARK, relic_detector_.bookmark_source(),
                     relic_detector_.has_bookmark_template()}}) {
        const auto [message, level] = icon_source_log(icon, source, loaded);
        run_.log(message, level);
    }
}

bool RepoCleaner::_prepare(Walk& walk) {
    run_.log("正在应用遗物筛选...");
    if (!repository_filter_.apply_filter(walk.options.mode)) {
        if (!is_running.load()) {
            return false;  // stopped while filtering: nothing failed
        }
        run_.log("遗物筛选失败", LogLevel::Error);
        run_.log("可能原因：", LogLevel::Error);
        run_.log("  1. 未在遗物仪式界面");
        run_.log("  2. 游戏窗口未找到或无法获取客户区信息");
        run_.fail("遗物筛选失败");
        return false;
    }
    run_.log("遗物筛选成功", LogLevel::Success);
    if (!run_.wait(1.0)) {
        return false;
    }
    if (walk.limit == 0) {
        run_.log("正在自动检测遗物数量...");
        // A count of 0 is as good as none: the walk ends at the list's end anyway.
        const Result<int> count = repository_filter_.detect_relic_count();
        if (count && *count > 0) {
            walk.limit = *count;
            run_.log("检测到遗物数量: " + std::to_string(*count), LogLevel::Success);
        } else {
            run_.log("自动检测失败，使用默认值 100", LogLevel::Warning);
            walk.limit = 100;
        }
    }
    if (!is_running.load()) {
        return false;
    }
    walk.options.general = preset_manager_.get_general_preset(walk.options.mode);
    walk.options.dedicated = preset_manager_.get_active_dedicated_presets(walk.options.mode);
    if (walk.options.mode == RelicMode::DEEPNIGHT) {
        walk.options.blacklist = preset_manager_.get_blacklist_preset();
    }
    const std::size_t general_count =
        walk.options.general ? walk.options.general->affixes.size() : 0;
    run_.log("通用预设: " + std::to_string(general_count) + "条词条");
    run_.log("专用预设: " + std::to_string(walk.options.dedicated.size()) + "个");
    run_.report_progress(0, walk.limit);
    return true;
}

void RepoCleaner::_relic_loop(Walk& walk) {
    // While a relic's first picture settles, its lines are read into the
    // cache, where the read of the settled picture finds them.
    const ChangeWorkScope read_ahead(settled_, [this](const std::vector<cv::Mat>& areas) {
        if (ocr_engine_)
            ocr_engine_->read_ahead(relic_affix_lines_in(areas[0], session_.scale()), line_cache_);
    });
    while (is_running.load()) {
        const bool goes_on = _pass(walk);
        run_.report_progress(stats_.total_detected, walk.limit);
        if (!goes_on) {
            break;
        }
    }
    // A mark sent just before the loop ended still counts once the screen
    // shows it, so the closing block names every relic the game holds marked.
    if (walk.pending_mark && !session_.window_lost()) {
        const SettledFrame look = settled_.capture();
        if (look.frame && look.moved) {
            _confirm_mark(walk);
        }
    }
}

bool RepoCleaner::_pass(Walk& walk) {
    const auto pass_start = Clock::now();
    const bool limit_reached =
        walk.limit > 0 && stats_.total_detected >= walk.limit && !walk.relooking;
    // Without a mark to confirm there is nothing left to look at: the last
    // relic may be the list's last, where "right" changes nothing.
    if (limit_reached && !walk.pending_mark) {
        run_.log("已达到最大检测数量: " + std::to_string(walk.limit), LogLevel::Success);
        walk.reached_end = true;
        return false;
    }
    auto start = Clock::now();
    const SettledFrame look = settled_.capture();
    const double capture_time = seconds_since(start);
    if (look.resized && look.frame) {
        run_.log("画面大小改变后已等待画面稳定，重新读取当前遗物", LogLevel::Warning);
    }
    if (look.frame && look.moved) {
        // On the last relic "f" marks it and selects nothing else: judged
        // again, it would be taken for a new relic and its mark toggled off.
        const bool at_end =
            !limit_reached && walk.pending_mark && _cursor_stayed(walk, *look.frame);
        _confirm_mark(walk);
        if (at_end) {
            run_.log("已到达遗物列表末尾", LogLevel::Success);
            walk.reached_end = true;
            return false;
        }
    }
    if (!_check_look(look)) {
        return false;
    }
    // The look came first: it shows whether the last relic's mark took.
    if (limit_reached) {
        run_.log("已达到最大检测数量: " + std::to_string(walk.limit), LogLevel::Success);
        walk.reached_end = true;
        return false;
    }
    if (!look.frame) {
        run_.log("截图失败，跳过", LogLevel::Error);
        return _move(walk, "right") != KeySend::NOT_SENT;
    }
    if (!look.moved) {
        return _handle_unmoved(walk);
    }
    const Frame& frame = *look.frame;
    start = Clock::now();
    const RelicState state = relic_detector_.detect_state(frame.pixels);
    walk.judged_frame = frame;  // its pixels shared, not copied
    const double detection_time = seconds_since(start);
    // A relic read again is still the same relic of the count.
    if (!walk.relooking) {
        ++stats_.total_detected;
    }
    walk.relooking = false;
    run_.log("[" + std::to_string(stats_.total_detected) +
             "] 遗物状态: " + relic_state_name(state) + " (截图:" + secs(capture_time) +
             "s 检测:" + secs(detection_time) + "s)");

    if (state == RelicState::UNKNOWN) {
        if (!_note_unknown_state(walk, look))
            return false;
    } else {
        walk.unknown_states_in_row = 0;
    }
    if (_should_skip_relic(state, walk.options.action, walk.options.allow_favorited)) {
        run_.log("跳过该遗物");
        ++stats_.skipped;
        if (walk.plan.preview)
            return _note_preview(walk, look, state, nullptr, nullptr);
        return _move(walk, "right") != KeySend::NOT_SENT;
    }

    // The lines come from the frame the state was read from: one look, one relic.
    start = Clock::now();
    const std::vector<cv::Mat> lines = relic_affix_lines(look.frame);
    const double roi_time = seconds_since(start);
    start = Clock::now();
    const ClassificationResult result = _classify(lines, walk.options.mode);
    const double ocr_time = seconds_since(start);
    run_.log("识别词条完成 (截取ROI:" + secs(roi_time) + "s OCR:" + secs(ocr_time) + "s)");

    if (!result.success) {
        if (is_running.load()) {
            run_.log("OCR识别失败（重试3次后仍未识别到任何词条），停止清理", LogLevel::Error);
            run_.log("可能原因：不在遗物界面或界面显示异常", LogLevel::Error);
            run_.fail("OCR识别失败（重试3次后仍未识别到任何词条）");
        } else {
            run_.log("检测到停止信号，结束清理");
        }
        return false;
    }

    run_.log("识别到 " + std::to_string(result.positive_count) + " 条正面词条, " +
             std::to_string(result.negative_count) + " 条负面词条");
    for (const AffixRecord& affix : result.affixes) {
        run_.log(std::string("  [") + (affix.is_positive ? "正面" : "负面") + "] " +
                 affix.cleaned_text + " (相似度: " + fixed(affix.similarity, 2) + ")");
    }

    start = Clock::now();
    const MatchResult match = _match_affixes(result, walk.options.general, walk.options.dedicated,
                                             walk.options.blacklist, walk.options.require_double);
    const double match_time = seconds_since(start);
    if (match.qualified) {
        run_.log("合格遗物 (" + match.reason + ") (匹配:" + secs(match_time) + "s)",
                 LogLevel::Success);
        ++stats_.qualified;
    } else {
        run_.log("不合格遗物 (" + match.reason + ")");
        ++stats_.unqualified;
    }

    if (walk.plan.preview)
        return _note_preview(walk, look, state, &result, &match);
    if (_kept_by_player(walk, result.affixes))
        return _move(walk, "right") != KeySend::NOT_SENT;

    start = Clock::now();
    const bool goes_on =
        _act(walk, match, state, RelicRecord{"", stats_.total_detected, result.affixes});
    const double action_time = seconds_since(start);
    run_.log("[耗时] 总计:" + secs(seconds_since(pass_start)) + "s | 截图:" + secs(capture_time) +
                 "s 检测:" + secs(detection_time) + "s ROI:" + secs(roi_time) +
                 "s OCR:" + secs(ocr_time) + "s 匹配:" + secs(match_time) +
                 "s 操作:" + secs(action_time) + "s",
             LogLevel::Debug);
    return goes_on;
}

// Without a cursor nothing says which relic is selected or what it is: it is
// passed over untouched, and a run that keeps finding none is not on the
// relic list at all.
bool RepoCleaner::_note_unknown_state(Walk& walk, const SettledFrame& look) {
    ++walk.unknown_states_in_row;
    run_.log("未找到选择光标，无法识别遗物状态，不操作该遗物", LogLevel::Warning);
    if (walk.unknown_states_in_row < UNKNOWN_STATES_TO_FAIL)
        return true;
    report_failed_check(run_, look.frame, layout::GRID_AREA, "relic_state", "遗物状态",
                        "未找到选择光标");
    const std::string reason =
        "连续" + std::to_string(UNKNOWN_STATES_TO_FAIL) + "个遗物无法识别状态（未找到选择光标）";
    run_.log(reason + "，停止清理", LogLevel::Error);
    run_.fail(reason);
    return false;
}

bool RepoCleaner::_check_look(const SettledFrame& look) {
    // A stopped look may not show the next relic yet: nothing is judged.
    return !look.stopped && !session_.end_run_if_gone("清理");
}

ClassificationResult RepoCleaner::_classify(const std::vector<cv::Mat>& lines, RelicMode mode) {
    if (!ocr_engine_) {
        return {};
    }
    return ocr_engine_->recognize_with_classification_from_lines(lines, mode, &unknown_affixes_,
                                                                 &line_cache_);
}

// The screen did not change after the key that should have moved the cursor:
// the relic is the one handled before, never judged or counted twice. Equal
// affixes alone say nothing: two copies of a wanted relic are two relics.
bool RepoCleaner::_handle_unmoved(Walk& walk) {
    const bool after_mark =
        walk.last_move_key == "f" && walk.options.action == CleaningAction::SELL;
    const std::string key = after_mark ? "f" : "right";
    run_.log(after_mark ? "检测到重复遗物，再次尝试按F售出..." : "界面未变化，再次按右方向键...",
             LogLevel::Warning);
    if (_move(walk, key) == KeySend::NOT_SENT) {
        return false;
    }
    if (!run_.wait(1.0)) {
        walk.early_end = true;
        return false;
    }
    const SettledFrame again = settled_.capture();
    if (again.frame && again.moved) {
        if (after_mark) {
            run_.log("售出成功，界面已跳转到新遗物");
            _confirm_mark(walk);
        }
        return _check_look(again);
    }
    if (!_check_look(again)) {
        return false;
    }
    if (after_mark) {
        run_.log("确认为官方遗物（无法售出），按右方向键跳过", LogLevel::Warning);
        walk.pending_mark.reset();
        return _move(walk, "right") != KeySend::NOT_SENT;
    }
    // "right" twice without a change and no cursor to be seen: this is no
    // relic list, and its end is no finish.
    if (walk.unknown_states_in_row > 0) {
        report_failed_check(run_, again.frame, layout::GRID_AREA, "relic_state", "遗物状态",
                            "未找到选择光标");
        const std::string reason = "未找到选择光标，按键后界面也没有变化";
        run_.log(reason + "，停止清理", LogLevel::Error);
        run_.fail(reason);
        return false;
    }
    // "right" twice without a change: the cursor stands on the last relic.
    run_.log("已到达遗物列表末尾", LogLevel::Success);
    walk.reached_end = true;
    return false;
}

// Keys as the game takes them; a mark or a favourite counts once the screen
// shows it. False leaves the loop.
bool RepoCleaner::_act(Walk& walk, const MatchResult& match, RelicState state,
                       const RelicRecord& record) {
    const bool qualified = match.qualified;
    const RelicAction action = relic_action(walk.options.action, match, state);
    switch (action) {
        case RelicAction::KEEP:
            if (match.in_doubt && !qualified)
                run_.log("有无法确认的词条，保留该遗物", LogLevel::Warning);
            else if (qualified && walk.options.action == CleaningAction::SELL)
                run_.log("合格遗物，跳过");
            else if (qualified && state == RelicState::DARK_F)
                run_.log("已收藏，跳过");
            break;
        case RelicAction::UNFAVOURITE_AND_SELL:
        case RelicAction::UNFAVOURITE:
            if (!_toggle_favourite(false)) {
                return _look_again(walk) || _move(walk, "right") != KeySend::NOT_SENT;
            }
            ++stats_.unfavorited;
            if (action == RelicAction::UNFAVOURITE)
                run_.log("取消收藏");
            break;
        case RelicAction::FAVOURITE:
            if (!_toggle_favourite(true)) {
                return _look_again(walk) || _move(walk, "right") != KeySend::NOT_SENT;
            }
            run_.log("收藏遗物");
            ++stats_.favorited;
            qualified_relics_.push_back(record);
            break;
        case RelicAction::SELL:
            break;
    }
    if (action == RelicAction::SELL || action == RelicAction::UNFAVOURITE_AND_SELL) {
        // "f" marks the relic and the game selects the next one itself.
        if (_move(walk, "f") == KeySend::NOT_SENT) {
            return false;
        }
        run_.log(action == RelicAction::UNFAVOURITE_AND_SELL ? "取消收藏后标记售出" : "标记售出");
        walk.pending_mark = record;
        return true;
    }
    return _move(walk, "right") != KeySend::NOT_SENT;
}

bool RepoCleaner::_toggle_favourite(bool favourited) {
    if (settled_.press("2") == KeySend::NOT_SENT) {
        return false;
    }
    const SettledFrame after = settled_.capture();
    if (!after.frame || !after.moved) {
        return false;
    }
    const RelicState state = relic_detector_.detect_state(after.frame->pixels);
    const bool shown = state == RelicState::DARK_F || state == RelicState::DARK_FE;
    return shown == favourited;
}

bool RepoCleaner::_look_again(Walk& walk) {
    if (!is_running.load() || walk.relooking) {
        return false;
    }
    run_.log("收藏状态未确认，重新检查该遗物", LogLevel::Warning);
    walk.relooking = true;
    settled_.reset();
    walk.last_move_key.clear();
    return true;
}

void RepoCleaner::_confirm_mark(Walk& walk) {
    if (!walk.pending_mark) {
        return;
    }
    walk.marked.push_back(std::move(*walk.pending_mark));
    walk.pending_mark.reset();
}

bool RepoCleaner::_cursor_stayed(const Walk& walk, const Frame& frame) const {
    // Looked for only after "f": most passes never need the cursor's place.
    if (!walk.judged_frame)
        return false;
    const std::optional<cv::Rect> before = relic_detector_.detect_cursor(walk.judged_frame->pixels);
    const std::optional<cv::Rect> now = relic_detector_.detect_cursor(frame.pixels);
    if (!now || !before) {
        return false;
    }
    // Compared in reference pixels: the window may have been resized between
    // the two. A neighbour lies a whole tile away; a quarter tile is the same
    // place.
    const double tolerance = std::max(1.0, before->width / walk.judged_frame->scale.x / 4);
    const auto apart = [](int a, double a_scale, int b, double b_scale) {
        return std::abs(a / a_scale - b / b_scale);
    };
    return apart(now->x, frame.scale.x, before->x, walk.judged_frame->scale.x) <= tolerance &&
           apart(now->y, frame.scale.y, before->y, walk.judged_frame->scale.y) <= tolerance;
}

KeySend RepoCleaner::_move(Walk& walk, const std::string& key) {
    const KeySend sent = settled_.press(key);
    if (sent != KeySend::NOT_SENT) {
        walk.last_move_key = key;
    }
    return sent;
}

}  // namespace tessera
