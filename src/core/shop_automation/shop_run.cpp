#include <optional>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/run/run_skeleton.h"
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
    stats = ShopStats();
    failed_purchases_ = 0;
    sale_pending_ = false;
    first_read_.reset();
    qualified_relics.clear();
    settled_.reset();
    std::optional<LoadedPresets> presets;
    const RunPlan plan{"", "请先启动游戏，再开始购买", "等待3秒，请切换到游戏商人界面...",
                       "购买过程出错"};
    run_skeleton(run_, session_, plan,
                 {[this] {
                      unknown_affixes_.start(
                          [this](const std::string& message) { _log(message, LogLevel::Warning); });
                      line_cache_.start();
                  },
                  [this, &presets, &options] {
                      _use_relic_template();
                      presets = _load_presets(options.mode);
                  },
                  [this, &presets] {
                      if (!_enter_merchant_interface())
                          _fail_unless_stopped("", "无法进入商人界面");
                      else if (!_find_relic())
                          _fail_unless_stopped("首次寻找遗物失败", "首次寻找遗物失败");
                      else
                          _purchase_loop(*presets);
                  },
                  [this] {
                      unknown_affixes_.finish();
                      line_cache_.finish([this](const std::string& message, LogLevel level) {
                          _log(message, level);
                      });
                  }});
    stats_callback_ = {};
    run_.set_log_callback({});
}

void ShopAutomation::_purchase_loop(const LoadedPresets& presets) {
    first_purchase_ = true;
    while (is_running.load()) {
        if (session_.end_run_if_gone("购买"))
            return;
        if (options_.save_load()) {
            const PassStart start = _start_save_load_pass();
            if (start == PassStart::END)
                return;
            if (start == PassStart::REROLLED)
                continue;
        } else if (!_currency_allows_purchase()) {
            return;
        }
        const bool sent = first_purchase_
                              ? _execute_first_purchase(options_.mode, options_.version)
                              : _execute_subsequent_purchase();
        if (!sent) {
            _fail_unless_stopped("", "购买按键未能发送");
            return;
        }
        const Purchase purchase = _confirm_purchase();
        if (purchase == Purchase::REFUSED) {
            _log("暗痕不足以购买十个遗物，停止购买", LogLevel::Warning);
            settled_.press("q");  // the purchase dialog closes; the goods stay in view
            return;
        }
        if (purchase == Purchase::FAILED) {
            if (!_recover_from_failed_purchase())
                return;
            continue;
        }
        first_purchase_ = false;
        failed_purchases_ = 0;
        stats.total_purchased += 10;
        _log("十连购买成功，总购买: " + std::to_string(stats.total_purchased));
        _process_purchased_relics(options_.mode, options_.require_double, presets);
        // Confirmed even after a stop during the walk, so the game is back
        // at the goods.
        settled_.press("f");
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
             LogLevel::Warning);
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
        _log("已达到目标合格遗物数量 (" + progress + ")", LogLevel::Success);
        return PassStart::END;
    }
    const long long currency = _detect_currency();
    if (currency < 0 || currency >= SL_CURRENCY_THRESHOLD)
        return PassStart::BUY;
    _log("暗痕不足 (" + std::to_string(currency) + " < " + std::to_string(SL_CURRENCY_THRESHOLD) +
             ")，合格遗物 " + progress + "，执行存档恢复...",
         LogLevel::Warning);
    if (!_execute_sl_operation()) {
        _fail_unless_stopped("存档恢复操作失败，停止购买", "存档恢复操作失败");
        return PassStart::END;
    }
    stats.total_purchased = 0;
    stats.unqualified = 0;
    stats.sold = 0;
    _report_stats();
    if (!_enter_merchant_interface()) {
        _fail_unless_stopped("SL后无法进入商人界面", "SL后无法进入商人界面");
        return PassStart::END;
    }
    if (!_find_relic()) {
        _fail_unless_stopped("SL后无法找到遗物", "SL后无法找到遗物");
        return PassStart::END;
    }
    first_purchase_ = true;
    return PassStart::REROLLED;
}

void ShopAutomation::_fail_unless_stopped(const std::string& message, const std::string& reason) {
    // The flag is down only after a stop (a signal handler only clears it)
    // or a failure already said.
    if (!run_.is_running())
        return;
    if (!message.empty())
        _log(message, LogLevel::Error);
    run_.fail(reason);
}

// Bought relics on screen are the proof of a purchase; the purchase dialog
// still open says why there are none. A screen that changed but shows no
// readable relic is taken as the bought relics, which the walk reads again.
ShopAutomation::Purchase ShopAutomation::_confirm_purchase() {
    first_read_.reset();
    int animation_looks = 0;
    for (int looks = 1;; ++looks) {
        const SettledFrame look = settled_.capture();
        if (!look.frame)
            return Purchase::FAILED;
        ClassificationResult first = _classify(shop_affix_lines(look.frame), options_.mode);
        if (first.success) {
            first_read_ = std::move(first);
            return Purchase::SHOWN;
        }
        if (read_purchase_refusal(*look.frame, reader_).passed)
            return Purchase::REFUSED;
        // The animation before the bought relics: the last "f" skips it a
        // moment later, or it ends by itself.
        if (read_purchase_animation(*look.frame, reader_).passed) {
            if (look.stopped || ++animation_looks > ANIMATION_LOOKS)
                return Purchase::FAILED;
            --looks;
            settled_.key_sent();
            continue;
        }
        if (!read_purchase_dialog(*look.frame, reader_).passed)
            return look.moved ? Purchase::SHOWN : Purchase::FAILED;
        // The game takes the last keys a moment after they are sent: the
        // dialog may still be on its way out, or its answer on its way in.
        if (looks == PURCHASE_LOOKS || look.stopped) {
            settled_.press("q");  // the dialog of a purchase that did not go through
            run_.wait(0.5);
            return Purchase::FAILED;
        }
        settled_.key_sent();
    }
}

bool ShopAutomation::_recover_from_failed_purchase() {
    if (!is_running.load())
        return false;
    if (++failed_purchases_ >= MAX_PURCHASE_FAILURES) {
        _log("连续" + std::to_string(failed_purchases_) + "次购买未成功，停止购买",
             LogLevel::Error);
        run_.fail("多次购买未成功");
        return false;
    }
    _log("购买未成功（界面未显示购买的遗物），重新寻找遗物...", LogLevel::Warning);
    if (!_find_relic()) {
        _fail_unless_stopped("无法找到遗物", "无法找到遗物");
        return false;
    }
    first_purchase_ = true;  // the pointer goes to the goods again
    return true;
}

void ShopAutomation::_report_stats() const {
    if (stats_callback_)
        stats_callback_(stats);
}

ClassificationResult ShopAutomation::_classify(const std::vector<cv::Mat>& lines,
                                               const std::string& mode) {
    if (!ocr_engine_)
        return {};
    return ocr_engine_->recognize_with_classification_from_lines(lines, mode, &unknown_affixes_,
                                                                 &line_cache_);
}

// A slow game may still show the purchase when the screen first holds still;
// a relic that cannot be read is looked at once more after the screen has
// changed again (or a second has passed), so only a truly unreadable one is
// skipped.
ClassificationResult ShopAutomation::_read_bought_relic(const std::string& mode, bool& stopped) {
    const SettledFrame look = settled_.capture();
    _confirm_sale(look);
    stopped = look.stopped;
    if (stopped)
        return {};
    ClassificationResult result = _classify(shop_affix_lines(look.frame), mode);
    if (result.success)
        return result;
    settled_.key_sent();
    const SettledFrame later = settled_.capture();
    stopped = later.stopped;
    return stopped ? result : _classify(shop_affix_lines(later.frame), mode);
}

void ShopAutomation::_process_purchased_relics(const std::string& mode, bool require_double,
                                               const LoadedPresets& presets) {
    for (int place = 1; place <= 10; ++place) {
        if (!is_running.load() || session_.end_run_if_gone("购买"))
            break;
        _log("处理第 " + std::to_string(place) + "/10 个遗物");
        run_.report_progress(stats.total_purchased - 10 + place, 0);
        bool stopped = false;
        ClassificationResult result;
        if (place == 1 && first_read_) {
            result = std::move(*first_read_);  // read when the purchase was confirmed
            first_read_.reset();
        } else {
            result = _read_bought_relic(mode, stopped);
        }
        if (stopped)
            break;  // the screen may not show this relic yet: nothing is judged
        if (!result.success) {
            _log("OCR识别失败，跳过", LogLevel::Error);
            if (settled_.press("right") == KeySend::NOT_SENT)
                break;
            continue;
        }
        for (const AffixRecord& affix : result.affixes) {
            _log(std::string("  [") + (affix.is_positive ? "正面" : "负面") + "] " +
                 affix.cleaned_text);
        }
        if (_match_affixes(result, presets.general, presets.dedicated, presets.blacklist,
                           require_double)) {
            ++stats.qualified;
            _log("合格遗物，保留", LogLevel::Success);
            qualified_relics.push_back({"", stats.total_purchased - 10 + place, result.affixes});
            if (settled_.press("right") == KeySend::NOT_SENT)
                break;
        } else if (!result.unknown_affixes.empty()) {
            // A line that named no affix may be the one the presets want.
            ++stats.unqualified;
            _log("有无法确认的词条，保留", LogLevel::Warning);
            if (settled_.press("right") == KeySend::NOT_SENT)
                break;
        } else {
            ++stats.unqualified;
            _log("不合格遗物，出售");
            if (settled_.press("3") == KeySend::NOT_SENT)
                break;
            sale_pending_ = true;  // reported once the screen shows the sale
            continue;
        }
        _report_stats();
    }
    // The last sale shows as the screen after the last relic.
    if (sale_pending_)
        _confirm_sale(settled_.capture());
}

// A sale counts once the next screen shows that the game moved on.
void ShopAutomation::_confirm_sale(const SettledFrame& look) {
    if (!sale_pending_)
        return;
    sale_pending_ = false;
    if (look.frame && look.moved)
        ++stats.sold;
    _report_stats();
}

}  // namespace tessera
