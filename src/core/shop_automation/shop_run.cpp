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
    is_running.store(true);
    stats = ShopStats();
    qualified_relics.clear();
    settled_.reset();
    try {
        repo_filter_.refresh_window_info();
        _use_relic_template();
        const LoadedPresets presets = _load_presets(options.mode);
        _log("等待3秒，请切换到游戏商人界面...");
        if (run_.wait(3.0) && _enter_merchant_interface()) {
            if (_find_relic()) {
                _purchase_loop(options, presets);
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
    stats_callback_ = {};
    run_.set_log_callback({});
}

void ShopAutomation::_purchase_loop(const ShopRunOptions& options, const LoadedPresets& presets) {
    first_purchase_ = true;
    while (is_running.load()) {
        // An unreadable currency (-1) never stops the run.
        if (options.stop_currency > 0) {
            const long long currency = _detect_currency();
            if (currency >= 0 && currency < options.stop_currency) {
                _log("暗痕不足（当前" + std::to_string(currency) + " < 停止值" +
                         std::to_string(options.stop_currency) + "），停止购买",
                     "WARNING");
                return;
            }
        }
        if (first_purchase_) {
            if (!_execute_first_purchase(options.mode, options.version))
                return;
            first_purchase_ = false;
        } else {
            _execute_subsequent_purchase();
        }
        _process_purchased_relics(options.mode, options.require_double, presets);
        // Confirmed even after a stop during the walk, so the game is back
        // at the goods.
        _press("f");
        run_.wait(0.5);
        _log("已确认操作");
    }
}

void ShopAutomation::_report_stats() const {
    if (stats_callback_)
        stats_callback_(stats);
}

ClassificationResult ShopAutomation::_classify(const std::vector<cv::Mat>& lines,
                                               const std::string& mode) {
    if (!ocr_engine_)
        return {};
    return ocr_engine_->recognize_with_classification_from_lines(lines, mode);
}

void ShopAutomation::_process_purchased_relics(const std::string& mode, bool require_double,
                                               const LoadedPresets& presets) {
    for (int place = 1; place <= 10; ++place) {
        if (!is_running.load())
            return;
        _log("处理第 " + std::to_string(place) + "/10 个遗物");
        bool stopped = false;
        const std::optional<cv::Mat> frame = settled_.capture(stopped);
        if (stopped)
            return;  // the screen may not show this relic yet: nothing is judged
        const ClassificationResult result = _classify(_shop_line_rois_of(frame), mode);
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
