#include <exception>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/shop_automation/shop_automation.h"
#include "core/shop_automation/shop_rules.h"

namespace tessera {

ShopAutomation::LoadedPresets ShopAutomation::_load_presets(const std::string& mode) const {
    LoadedPresets presets;
    presets.general = preset_manager_.get_general_preset(mode);
    presets.dedicated = preset_manager_.get_dedicated_presets(mode);
    if (mode == RELIC_MODE_DEEPNIGHT)
        presets.blacklist = preset_manager_.get_blacklist_preset();
    return presets;
}

bool ShopAutomation::_match_affixes(const ClassificationResult& result,
                                    const std::optional<Preset>& general,
                                    const PresetList& dedicated,
                                    const std::optional<Preset>& blacklist, bool require_double) {
    return shop_match_affixes(result, general, dedicated, blacklist, require_double);
}

void ShopAutomation::start_shopping(const ShopRunOptions& options, LogCallback log_callback,
                                    StatsCallback stats_callback) {
    run_.set_log_callback(std::move(log_callback));
    stats_callback_ = std::move(stats_callback);
    options_ = options;
    currency_pictured_ = false;
    is_running.store(true);
    stats = ShopStats();
    qualified_relics.clear();
    settled_.reset();
    unknown_affixes_.start([this](const std::string& message) { _log(message, "WARNING"); });
    try {
        repo_filter_.refresh_window_info();
        _use_relic_template();
        const LoadedPresets presets = _load_presets(options.mode);
        _log("等待3秒，请切换到游戏商人界面...");
        if (run_.wait(3.0) && _enter_merchant_interface()) {
            if (_find_relic()) {
                _purchase_loop(presets);
            } else {
                _log("首次寻找遗物失败", "ERROR");
            }
        }
    } catch (const std::exception& error) {
        _log(std::string("购买过程出错: ") + error.what(), "ERROR");
    } catch (...) {
        _log("购买过程出错: 未知错误", "ERROR");
    }
    is_running.store(false);
    unknown_affixes_.finish();
    stats_callback_ = {};
    run_.set_log_callback({});
}

void ShopAutomation::_purchase_loop(const LoadedPresets& presets) {
    first_purchase_ = true;
    while (is_running.load()) {
        if (options_.save_load()) {
            const PassStart start = _start_save_load_pass();
            if (start == PassStart::END)
                return;
            if (start == PassStart::REROLLED)
                continue;
        } else if (!_currency_allows_purchase()) {
            return;
        }
        if (first_purchase_) {
            if (!_execute_first_purchase(options_.mode, options_.version))
                return;
            first_purchase_ = false;
        } else {
            _execute_subsequent_purchase();
        }
        _process_purchased_relics(options_.mode, options_.require_double, presets);
        // Confirmed even after a stop during the walk, so the game is back
        // at the goods.
        _press("f");
        run_.wait(0.5);
        _log("已确认操作");
    }
}

// An unreadable currency (-1) never stops the run.
bool ShopAutomation::_currency_allows_purchase() {
    if (options_.stop_currency <= 0)
        return true;
    const long long currency = _detect_currency();
    if (currency >= 0 && currency < options_.stop_currency) {
        _log("暗痕不足（当前" + std::to_string(currency) + " < 停止值" +
                 std::to_string(options_.stop_currency) + "），停止购买",
             "WARNING");
        return false;
    }
    return true;
}

// The target is tested before the money, so the batch that reaches it is
// the run's last; an unreadable currency neither stops nor rerolls.
ShopAutomation::PassStart ShopAutomation::_start_save_load_pass() {
    const std::string progress =
        std::to_string(stats.qualified) + "/" + std::to_string(options_.sl_qualified_target);
    if (stats.qualified >= options_.sl_qualified_target) {
        _log("已达到目标合格遗物数量 (" + progress + ")", "SUCCESS");
        return PassStart::END;
    }
    const long long currency = _detect_currency();
    if (currency < 0 || currency >= SL_CURRENCY_THRESHOLD)
        return PassStart::BUY;
    _log("暗痕不足 (" + std::to_string(currency) + " < " + std::to_string(SL_CURRENCY_THRESHOLD) +
             ")，合格遗物 " + progress + "，执行存档恢复...",
         "WARNING");
    if (!_execute_sl_operation()) {
        _log("存档恢复操作失败，停止购买", "ERROR");
        return PassStart::END;
    }
    stats.total_purchased = 0;
    stats.unqualified = 0;
    stats.sold = 0;
    _report_stats();
    if (!_enter_merchant_interface()) {
        _log("SL后无法进入商人界面", "ERROR");
        return PassStart::END;
    }
    if (!_find_relic()) {
        _log("SL后无法找到遗物", "ERROR");
        return PassStart::END;
    }
    first_purchase_ = true;
    return PassStart::REROLLED;
}

void ShopAutomation::_report_stats() const {
    if (stats_callback_)
        stats_callback_(stats);
}

ClassificationResult ShopAutomation::_classify(const std::vector<cv::Mat>& lines,
                                               const std::string& mode) {
    if (!ocr_engine_)
        return {};
    return ocr_engine_->recognize_with_classification_from_lines(lines, mode, &unknown_affixes_);
}

// A slow game may still show the purchase when the screen first holds still;
// a relic that cannot be read is looked at once more after the screen has
// changed again (or a second has passed), so only a truly unreadable one is
// skipped.
ClassificationResult ShopAutomation::_read_bought_relic(const std::string& mode, bool& stopped) {
    ClassificationResult result = _classify(_shop_line_rois_of(settled_.capture(stopped)), mode);
    if (result.success || stopped)
        return result;
    settled_.key_sent();
    const std::optional<cv::Mat> later = settled_.capture(stopped);
    return stopped ? result : _classify(_shop_line_rois_of(later), mode);
}

void ShopAutomation::_process_purchased_relics(const std::string& mode, bool require_double,
                                               const LoadedPresets& presets) {
    for (int place = 1; place <= 10; ++place) {
        if (!is_running.load())
            return;
        _log("处理第 " + std::to_string(place) + "/10 个遗物");
        bool stopped = false;
        ClassificationResult result = _read_bought_relic(mode, stopped);
        if (stopped)
            return;  // the screen may not show this relic yet: nothing is judged
        if (!result.success) {
            _log("OCR识别失败，跳过", "ERROR");
            _press("right");
            continue;
        }
        for (const AffixRecord& affix : result.affixes) {
            _log(std::string("  [") + (affix.is_positive ? "正面" : "负面") + "] " +
                 affix.cleaned_text);
        }
        if (_match_affixes(result, presets.general, presets.dedicated, presets.blacklist,
                           require_double)) {
            ++stats.qualified;
            _log("合格遗物，保留", "SUCCESS");
            qualified_relics.push_back({"", stats.total_purchased - 10 + place, result.affixes});
            _press("right");
        } else {
            ++stats.unqualified;
            ++stats.sold;
            _log("不合格遗物，出售");
            _press("3");
        }
        _report_stats();
    }
}

}  // namespace tessera
