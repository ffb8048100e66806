#include "core/shop_automation/shop_automation.h"

#include <utility>

#include "core/run/run_skeleton.h"
#include "core/shop_automation/bought_relic_walk.h"
#include "core/shop_automation/save_load_reroll.h"
#include "core/shop_automation/shop_purchase.h"

namespace tessera {

ShopAutomation::ShopAutomation(PresetManager& preset_manager, OCREngine* ocr_engine,
                               Settings settings, platform::Desktop& desktop, ShopParts parts)
    : preset_manager_(preset_manager),
      settings_(std::move(settings)),
      parts_(std::move(parts)),
      ocr_reader_(ocr_engine, &line_cache_),
      run_(desktop, ocr_engine, is_running),
      session_(run_),
      settled_(session_, run_, shop_watched_regions()) {}

ShopTools ShopAutomation::_tools() {
    ShopReader& reader = parts_.reader ? *parts_.reader : ocr_reader_;
    return {run_, session_, settled_, reader, settings_, &unknown_affixes_};
}

void ShopAutomation::start_shopping(const ShopRunOptions& options, LogCallback log_callback,
                                    StatsCallback stats_callback) {
    run_.set_log_callback(std::move(log_callback));
    tally_ = ShopTally{{}, {}, std::move(stats_callback)};
    settled_.reset();
    std::unique_ptr<MerchantSteps> merchant;
    ShopPresets presets;
    RunPlan plan;
    plan.no_window_hint = "请先启动游戏，再开始购买";
    plan.start_wait_line = "等待3秒，请切换到游戏商人界面...";
    plan.error_prefix = "购买过程出错";
    run_skeleton(run_, session_, plan,
                 {[this] {
                      unknown_affixes_.start([this](const std::string& message) {
                          run_.log(message, LogLevel::Warning);
                      });
                      line_cache_.start();
                  },
                  [this, &merchant, &presets, &options] {
                      const ShopTools tools = _tools();
                      merchant = parts_.merchant ? parts_.merchant(tools)
                                                 : std::make_unique<MerchantScreen>(tools);
                      presets = load_shop_presets(preset_manager_, options.mode);
                  },
                  [this, &merchant, &presets, &options] {
                      if (!merchant->enter())
                          _fail_unless_stopped("", "无法进入商人界面");
                      else if (!merchant->find_goods())
                          _fail_unless_stopped("首次寻找遗物失败", "首次寻找遗物失败");
                      else
                          _purchase_loop(*merchant, options, presets);
                  },
                  [this] {
                      unknown_affixes_.finish();
                      line_cache_.finish([this](const std::string& message, LogLevel level) {
                          run_.log(message, level);
                      });
                  }});
    tally_.report = {};
    run_.set_log_callback({});
}

void ShopAutomation::_purchase_loop(MerchantSteps& merchant, const ShopRunOptions& options,
                                    const ShopPresets& presets) {
    const ShopTools tools = _tools();
    ShopPurchase purchase(tools);
    BoughtRelicWalk walk(tools, presets, options.mode, options.require_double, tally_);
    // The pointer goes to the goods at the first purchase and after the
    // goods were looked for again; otherwise it stays on them.
    bool point_at_goods = true;
    int failures_in_a_row = 0;
    while (is_running.load()) {
        if (session_.end_run_if_gone("购买"))
            return;
        if (options.save_load()) {
            const PassStart start = _start_save_load_pass(merchant, options);
            if (start == PassStart::END)
                return;
            if (start == PassStart::REROLLED) {
                point_at_goods = true;
                continue;
            }
        } else if (!_currency_allows_purchase(merchant, options)) {
            return;
        }
        std::optional<Point> goods;
        if (point_at_goods) {
            goods = relic_goods_point(options.version, options.mode);
            if (!goods) {
                run_.log("未找到购买坐标: version=" + options.version +
                             ", mode=" + relic_mode_key(options.mode),
                         LogLevel::Error);
                _fail_unless_stopped("", "未找到购买坐标");
                return;
            }
        }
        if (!purchase.buy_ten(goods)) {
            _fail_unless_stopped("", "购买按键未能发送");
            return;
        }
        PurchaseSeen seen = purchase.confirm(options.mode);
        if (seen.kind == PurchaseSeen::Kind::REFUSED) {
            run_.log("暗痕不足以购买十个遗物，停止购买", LogLevel::Warning);
            settled_.press("q");  // the purchase dialog closes; the goods stay in view
            return;
        }
        if (seen.kind == PurchaseSeen::Kind::FAILED) {
            if (!_recover_from_failed_purchase(merchant, ++failures_in_a_row))
                return;
            point_at_goods = true;
            continue;
        }
        point_at_goods = false;
        failures_in_a_row = 0;
        tally_.stats.total_purchased += BoughtRelicWalk::BATCH;
        run_.log("十连购买成功，总购买: " + std::to_string(tally_.stats.total_purchased));
        walk.walk(std::move(seen.first_relic));
        // Confirmed even after a stop during the walk, so the game is back
        // at the goods.
        settled_.press("f");
        run_.wait(0.5);
        run_.log("已确认操作");
    }
}

// An unreadable currency never stops the run.
bool ShopAutomation::_currency_allows_purchase(MerchantSteps& merchant,
                                               const ShopRunOptions& options) {
    if (options.stop_currency <= 0)
        return true;
    const std::optional<long long> currency = merchant.read_currency();
    if (currency && *currency < options.stop_currency) {
        run_.log("暗痕不足（当前" + std::to_string(*currency) + " < 停止值" +
                     std::to_string(options.stop_currency) + "），停止购买",
                 LogLevel::Warning);
        return false;
    }
    return true;
}

// The target is tested before the money, so the batch that reaches it is
// the run's last; an unreadable currency neither stops nor rerolls.
ShopAutomation::PassStart ShopAutomation::_start_save_load_pass(MerchantSteps& merchant,
                                                                const ShopRunOptions& options) {
    ShopStats& stats = tally_.stats;
    const std::string progress =
        std::to_string(stats.qualified) + "/" + std::to_string(options.sl_qualified_target);
    if (stats.qualified >= options.sl_qualified_target) {
        run_.log("已达到目标合格遗物数量 (" + progress + ")", LogLevel::Success);
        return PassStart::END;
    }
    const std::optional<long long> currency = merchant.read_currency();
    if (!currency || *currency >= SL_CURRENCY_THRESHOLD)
        return PassStart::BUY;
    run_.log("暗痕不足 (" + std::to_string(*currency) + " < " +
                 std::to_string(SL_CURRENCY_THRESHOLD) + ")，合格遗物 " + progress +
                 "，执行存档恢复...",
             LogLevel::Warning);
    if (!SaveLoadReroll(_tools(), options).run()) {
        _fail_unless_stopped("存档恢复操作失败，停止购买", "存档恢复操作失败");
        return PassStart::END;
    }
    stats.total_purchased = 0;
    stats.unqualified = 0;
    stats.sold = 0;
    tally_.report_stats();
    if (!merchant.enter()) {
        _fail_unless_stopped("SL后无法进入商人界面", "SL后无法进入商人界面");
        return PassStart::END;
    }
    if (!merchant.find_goods()) {
        _fail_unless_stopped("SL后无法找到遗物", "SL后无法找到遗物");
        return PassStart::END;
    }
    return PassStart::REROLLED;
}

void ShopAutomation::_fail_unless_stopped(const std::string& message, const std::string& reason) {
    // The flag is down only after a stop (a signal handler only clears it)
    // or a failure already said.
    if (!run_.is_running())
        return;
    if (!message.empty())
        run_.log(message, LogLevel::Error);
    run_.fail(reason);
}

bool ShopAutomation::_recover_from_failed_purchase(MerchantSteps& merchant, int failures_in_a_row) {
    if (!is_running.load())
        return false;
    if (failures_in_a_row >= MAX_PURCHASE_FAILURES) {
        run_.log("连续" + std::to_string(failures_in_a_row) + "次购买未成功，停止购买",
                 LogLevel::Error);
        run_.fail("多次购买未成功");
        return false;
    }
    run_.log("购买未成功（界面未显示购买的遗物），重新寻找遗物...", LogLevel::Warning);
    if (!merchant.find_goods()) {
        _fail_unless_stopped("无法找到遗物", "无法找到遗物");
        return false;
    }
    return true;
}

}  // namespace tessera
