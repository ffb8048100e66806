#include "core/repo_cleaner/repo_cleaner.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <tuple>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_detector/relic_detector.h"
#include "core/relic_detector/relic_states.h"
#include "core/utils/console.h"

namespace tessera {

const std::map<std::string, std::string> RELIC_STATE_NAMES = {
    {RELIC_STATE_LIGHT, "自由售出"},       {RELIC_STATE_DARK_E, "已装备"},
    {RELIC_STATE_DARK_F, "已收藏"},        {RELIC_STATE_DARK_FE, "已装备且收藏"},
    {RELIC_STATE_DARK_O, "官方遗物"},
};

namespace {

// The selected relic's affix text, and where the detector looks for the
// cursor (its search window).
constexpr Region AFFIX_AREA{1107, 800, 1700, 980};
constexpr Region GRID_AREA{883, 205, 1843, 734};

const std::string RULE(50, '=');

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string secs(double seconds) {
    return fixed(seconds, 3);
}

std::string state_name(const std::string& state) {
    const auto it = RELIC_STATE_NAMES.find(state);
    return it == RELIC_STATE_NAMES.end() ? state : it->second;
}

std::vector<std::string> fingerprint(const ClassificationResult& result) {
    std::vector<std::string> texts;
    for (const AffixRecord& affix : result.affixes) {
        texts.push_back(affix.cleaned_text);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

}  // namespace

struct RepoCleaner::RunOptions {
    std::string mode;
    std::string cleaning_mode;
    bool allow_favorited = false;
    bool require_double = true;
    std::optional<Preset> general;
    PresetList dedicated;
    std::optional<Preset> blacklist;
};

RepoCleaner::RepoCleaner(PresetManager& preset_manager, OCREngine* ocr_engine,
                         RelicDetector& relic_detector, Settings settings_record,
                         platform::Desktop& desktop)
    : settings(std::move(settings_record)),
      preset_manager_(preset_manager),
      ocr_engine_(ocr_engine),
      relic_detector_(relic_detector),
      run_(desktop, ocr_engine, is_running),
      repository_filter_(run_, ocr_engine),
      settled_(repository_filter_, run_, AFFIX_AREA, {GRID_AREA}) {}

void RepoCleaner::set_ocr_engine(OCREngine* engine) {
    ocr_engine_ = engine;
    run_.set_ocr_engine(engine);
}

void RepoCleaner::start_cleaning(const std::string& mode, const std::string& cleaning_mode,
                                 int max_relics, bool allow_operate_favorited, bool require_double,
                                 LogCallback log_callback) {
    run_.set_log_callback(std::move(log_callback));
    is_running.store(true);
    is_paused.store(false);
    pending_sell_count = 0;
    normal_stop = false;
    stats = CleaningStats();
    pending_sell_relics.clear();
    qualified_relics.clear();
    previous_fingerprint_.reset();
    settled_.reset();
    early_end_ = false;
    unknown_affixes_.start([this](const std::string& message) { run_.log(message, "WARNING"); });
    try {
        RunOptions options{mode, cleaning_mode, allow_operate_favorited, require_double, {}, {}, {}};
        int limit = max_relics;
        if (_prepare(options, limit)) {
            _relic_loop(options, limit);
            if (!early_end_) {
                _finish_loop(options);
            }
        }
    } catch (const std::exception& error) {
        run_.log(std::string("清理过程出错: ") + error.what(), "ERROR");
    } catch (...) {
        run_.log("清理过程出错: 未知错误", "ERROR");
    }
    _close();
    unknown_affixes_.finish();
    run_.set_log_callback({});
}

bool RepoCleaner::_prepare(RunOptions& options, int& limit) {
    // A calibration made since the last run counts from this one on.
    relic_detector_.reload_icons();
    for (const auto& [icon, source, loaded] :
         {std::tuple{CalibratedIcon::CUP, relic_detector_.cup_source(),
                     relic_detector_.has_cup_template()},
          std::tuple{CalibratedIcon::BOOKMARK, relic_detector_.bookmark_source(),
                     relic_detector_.has_bookmark_template()}}) {
        const auto [message, level] = icon_source_log(icon, source, loaded);
        run_.log(message, level);
    }
    run_.log("正在检测游戏窗口...");
    game_window = repository_filter_._find_game_window();
    if (!game_window) {
        run_.log("未找到游戏窗口", "ERROR");
    }
    run_.log("等待3秒，请切换到游戏遗物仪式界面...");
    if (!run_.wait(3.0)) {
        return false;
    }
    run_.log("正在应用遗物筛选...");
    if (!repository_filter_.apply_filter(options.mode)) {
        if (!is_running.load()) {
            return false;  // stopped while filtering: nothing failed
        }
        run_.log("遗物筛选失败", "ERROR");
        run_.log("可能原因：", "ERROR");
        run_.log("  1. 未在遗物仪式界面");
        run_.log("  2. 游戏窗口未找到或无法获取客户区信息");
        is_running.store(false);
        return false;
    }
    run_.log("遗物筛选成功", "SUCCESS");
    if (!run_.wait(1.0)) {
        return false;
    }
    if (limit == 0) {
        run_.log("正在自动检测遗物数量...");
        const int count = repository_filter_.detect_relic_count();
        if (count > 0) {
            limit = count;
            run_.log("检测到遗物数量: " + std::to_string(count), "SUCCESS");
        } else {
            run_.log("自动检测失败，使用默认值 100", "WARNING");
            limit = 100;
        }
    }
    if (!is_running.load()) {
        return false;
    }
    options.general = preset_manager_.get_general_preset(options.mode);
    options.dedicated = preset_manager_.get_active_dedicated_presets(options.mode);
    if (options.mode == RELIC_MODE_DEEPNIGHT) {
        options.blacklist = preset_manager_.get_blacklist_preset();
    }
    const std::size_t general_count = options.general ? options.general->affixes.size() : 0;
    run_.log("通用预设: " + std::to_string(general_count) + "条词条");
    run_.log("专用预设: " + std::to_string(options.dedicated.size()) + "个");
    previous_fingerprint_.reset();
    return true;
}

void RepoCleaner::_relic_loop(const RunOptions& options, int limit) {
    while (is_running.load()) {
        if (is_paused.load()) {
            run_.wait(RunContext::WAIT_STEP);
            continue;
        }
        if (!_pass(options, limit)) {
            return;
        }
    }
}

bool RepoCleaner::_pass(const RunOptions& options, int limit) {
    const auto pass_start = Clock::now();
    if (limit > 0 && stats.total_detected >= limit) {
        run_.log("已达到最大检测数量: " + std::to_string(limit), "SUCCESS");
        normal_stop = true;
        return false;
    }
    auto start = Clock::now();
    bool stopped = false;
    const std::optional<cv::Mat> frame = settled_.capture(stopped);
    const double capture_time = seconds_since(start);
    if (stopped) {
        return false;  // the screen may not show the next relic yet: nothing is judged
    }
    if (repository_filter_.window_lost()) {
        run_.log("游戏窗口已关闭，停止清理", "ERROR");
        is_running.store(false);
        return false;
    }
    if (!frame) {
        run_.log("截图失败，跳过", "ERROR");
        _press("right");
        return true;
    }
    start = Clock::now();
    const std::string state = relic_detector_.detect_state(*frame);
    const double detection_time = seconds_since(start);
    ++stats.total_detected;
    run_.log("[" + std::to_string(stats.total_detected) + "] 遗物状态: " + state_name(state) +
             " (截图:" + secs(capture_time) + "s 检测:" + secs(detection_time) + "s)");

    if (_should_skip_relic(state, options.cleaning_mode, options.allow_favorited)) {
        run_.log("跳过该遗物");
        ++stats.skipped;
        _press("right");
        return true;
    }

    start = Clock::now();
    const std::vector<cv::Mat> lines = repository_filter_.capture_line_rois();
    const double roi_time = seconds_since(start);
    start = Clock::now();
    const ClassificationResult result = _classify(lines, options.mode);
    const double ocr_time = seconds_since(start);
    run_.log("识别词条完成 (截取ROI:" + secs(roi_time) + "s OCR:" + secs(ocr_time) + "s)");

    if (!result.success) {
        if (is_running.load()) {
            run_.log("OCR识别失败（重试3次后仍未识别到任何词条），停止清理", "ERROR");
            run_.log("可能原因：不在遗物界面或界面显示异常", "ERROR");
            is_running.store(false);
        } else {
            run_.log("检测到停止信号，结束清理");
        }
        return false;
    }

    std::vector<std::string> print = fingerprint(result);
    if (previous_fingerprint_ && print == *previous_fingerprint_) {
        return _handle_duplicate(options);
    }
    previous_fingerprint_ = std::move(print);

    run_.log("识别到 " + std::to_string(result.positive_count) + " 条正面词条, " +
             std::to_string(result.negative_count) + " 条负面词条");
    for (const AffixRecord& affix : result.affixes) {
        run_.log(std::string("  [") + (affix.is_positive ? "正面" : "负面") + "] " +
                 affix.cleaned_text + " (相似度: " + fixed(affix.similarity, 2) + ")");
    }

    start = Clock::now();
    const MatchResult match = _match_affixes(result, options.general, options.dedicated,
                                             options.blacklist, options.require_double);
    const double match_time = seconds_since(start);
    if (match.qualified) {
        run_.log("合格遗物 (" + match.reason + ") (匹配:" + secs(match_time) + "s)", "SUCCESS");
        ++stats.qualified;
    } else {
        run_.log("不合格遗物 (" + match.reason + ")");
        ++stats.unqualified;
    }

    start = Clock::now();
    const bool move_right = _act(options, match.qualified, state);
    const RelicRecord record{"", stats.total_detected, result.affixes};
    if (options.cleaning_mode == "favorite" && match.qualified && state == RELIC_STATE_LIGHT) {
        qualified_relics.push_back(record);
    }
    if (options.cleaning_mode == "sell" && !match.qualified &&
        (state == RELIC_STATE_LIGHT || state == RELIC_STATE_DARK_F)) {
        pending_sell_relics.push_back(record);
    }
    if (move_right) {
        _press("right");
    }
    const double action_time = seconds_since(start);
    run_.log("[耗时] 总计:" + secs(seconds_since(pass_start)) + "s | 截图:" + secs(capture_time) +
                 "s 检测:" + secs(detection_time) + "s ROI:" + secs(roi_time) + "s OCR:" +
                 secs(ocr_time) + "s 匹配:" + secs(match_time) + "s 操作:" + secs(action_time) + "s",
             "DEBUG");
    return true;
}

ClassificationResult RepoCleaner::_classify(const std::vector<cv::Mat>& lines,
                                            const std::string& mode) {
    if (!ocr_engine_) {
        return {};
    }
    return ocr_engine_->recognize_with_classification_from_lines(lines, mode, &unknown_affixes_);
}

bool RepoCleaner::_handle_duplicate(const RunOptions& options) {
    run_.log("检测到重复遗物，再次尝试按F售出...", "WARNING");
    _press("f");
    if (!run_.wait(1.0)) {
        early_end_ = true;
        return false;
    }
    const ClassificationResult again =
        _classify(repository_filter_.capture_line_rois(), options.mode);
    --stats.total_detected;
    if (!again.success) {
        run_.log("重新识别失败，跳过", "ERROR");
        _press("right");
    } else if (fingerprint(again) == *previous_fingerprint_) {
        run_.log("确认为官方遗物（无法售出），按右方向键跳过", "WARNING");
        _press("right");
    } else {
        run_.log("售出成功，界面已跳转到新遗物");
    }
    previous_fingerprint_.reset();
    return true;
}

// Keys back to back, as the game takes them; true when "right" must follow.
bool RepoCleaner::_act(const RunOptions& options, bool qualified, const std::string& state) {
    const bool light = state == RELIC_STATE_LIGHT;
    const bool favorited = state == RELIC_STATE_DARK_F;
    if (options.cleaning_mode == "sell") {
        if (qualified) {
            run_.log("合格遗物，跳过");
            return true;
        }
        if (light || favorited) {
            if (favorited) {
                _press("2");
                ++stats.unfavorited;
            }
            // "f" marks the relic and the game selects the next one itself.
            _press("f");
            run_.log(favorited ? "取消收藏后标记售出" : "标记售出");
            ++stats.sold;
            ++pending_sell_count;
            return false;
        }
        return true;
    }
    if (qualified && light) {
        _press("2");
        run_.log("收藏遗物");
        ++stats.favorited;
    } else if (qualified && favorited) {
        run_.log("已收藏，跳过");
    } else if (!qualified && favorited) {
        _press("2");
        run_.log("取消收藏");
        ++stats.unfavorited;
    }
    return true;
}

void RepoCleaner::_finish_loop(const RunOptions& options) {
    run_.log(is_running.load() ? "清理完成" : "清理已停止", is_running.load() ? "SUCCESS" : "INFO");
    _log_stats();
    if (!normal_stop || options.cleaning_mode != "sell" || pending_sell_count <= 0) {
        return;
    }
    run_.log("执行售出操作 (" + std::to_string(pending_sell_count) + "个遗物)...");
    _press("3");
    // Stopped while the sale dialog opens: no confirmation into an unknown
    // screen; the closing block tells the player how to finish.
    if (!run_.wait(0.5)) {
        return;
    }
    _press("f");
    run_.wait(0.5);
    run_.log("售出完成", "SUCCESS");
    if (!pending_sell_relics.empty()) {
        const std::size_t count = pending_sell_relics.size();
        qualified_relics.insert(qualified_relics.end(), pending_sell_relics.begin(),
                                pending_sell_relics.end());
        run_.log("已记录 " + std::to_string(count) + " 个售出遗物到仪表盘");
        pending_sell_relics.clear();
    }
    pending_sell_count = 0;
}

void RepoCleaner::_log_stats() {
    run_.log(RULE);
    run_.log("清理统计");
    run_.log(RULE);
    run_.log("总检测数: " + std::to_string(stats.total_detected));
    run_.log("合格: " + std::to_string(stats.qualified), "SUCCESS");
    run_.log("不合格: " + std::to_string(stats.unqualified));
    run_.log("跳过: " + std::to_string(stats.skipped));
    run_.log("售出: " + std::to_string(stats.sold));
    run_.log("收藏: " + std::to_string(stats.favorited));
    run_.log("取消收藏: " + std::to_string(stats.unfavorited));
    run_.log(RULE);
}

void RepoCleaner::_close() {
    if (!is_running.load() && pending_sell_count > 0) {
        run_.log(RULE, "WARNING");
        run_.log("检测到手动停止", "WARNING");
        run_.log("游戏内已选中 " + std::to_string(pending_sell_count) + " 个遗物待售出", "WARNING");
        run_.log("请手动完成售出操作：", "WARNING");
        run_.log("  1. 按数字键3打开售出界面");
        run_.log("  2. 按F键确认售出");
        run_.log(RULE, "WARNING");
    }
    is_running.store(false);
    pending_sell_count = 0;
}

void RepoCleaner::_press(const std::string& key) {
    run_.press_key(key);
    settled_.key_sent();
}

}  // namespace tessera
