// The shop run's own decisions, with the game's screens played by a script:
// where it stops, what it logs, what it counts, and which keys reach the game.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "core/preset_manager/preset_manager.h"
#include "core/shop_automation/shop_automation.h"
#include "desktop/fake_desktop.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

using test::FakeDesktop;

// A desktop whose waits can stop the run, as the stop button would mid-wait.
class StoppableDesktop : public FakeDesktop {
  public:
    std::function<void()> on_wait;
    void wait(double seconds) override {
        FakeDesktop::wait(seconds);
        if (on_wait)
            on_wait();
    }
};

// The merchant's screens as a script: each step's answer is set by the test;
// purchases and the confirming key go through the real code.
class ScriptedShop : public ShopAutomation {
  public:
    ScriptedShop(PresetManager& presets, platform::Desktop& desktop)
        : ShopAutomation(presets, nullptr, Settings(), desktop) {}

    bool enters = true;
    std::deque<bool> finds{true};
    std::deque<long long> currencies;  // empty: unreadable
    int currency_reads = 0;
    // Per bought relic in walk order: absent = unreadable, else qualified or not.
    std::function<std::optional<bool>(int relic)> verdict = [](int) { return false; };
    std::function<void(int batch)> after_walk;
    int batches = 0;
    int relics_read = 0;

    bool _enter_merchant_interface() override {
        if (!enters)
            _log("无法进入商人界面", "ERROR");
        return enters;
    }
    bool _find_relic() override {
        const bool found = finds.empty() ? true : finds.front();
        if (!finds.empty())
            finds.pop_front();
        if (!found)
            _log("未找到遗物", "WARNING");
        return found;
    }
    long long _detect_currency() override {
        ++currency_reads;
        if (currencies.empty())
            return -1;
        const long long value = currencies.front();
        currencies.pop_front();
        return value;
    }
    void _process_purchased_relics(const std::string& mode, bool require_double,
                                   const LoadedPresets& presets) override {
        ++batches;
        ShopAutomation::_process_purchased_relics(mode, require_double, presets);
        if (after_walk)
            after_walk(batches);
    }

  protected:
    ClassificationResult _classify(const std::vector<cv::Mat>&, const std::string&) override {
        const std::optional<bool> qualified = verdict(++relics_read);
        ClassificationResult result;
        if (!qualified)
            return result;
        result.success = true;
        const std::string second = *qualified ? "生命力+3" : "信仰+1";
        result.affixes = {{"提升物理攻击力+2", "提升物理攻击力+2", true, false, 1.0},
                          {second, second, true, false, 1.0}};
        return result;
    }
};

class ShopRun : public test::TempRootsTest {
  protected:
    void SetUp() override {
        TempRootsTest::SetUp();
        presets_ = std::make_unique<PresetManager>();
        presets_->update_general_preset(RELIC_MODE_NORMAL, {"提升物理攻击力+2", "生命力+3"});
        reset(960, 540);
    }
    // A fresh game window of this client size and a fresh shop over it.
    void reset(int width, int height, int left = 0, int top = 0) {
        log_.clear();
        reported_.clear();
        shop_.reset();
        desktop_ = std::make_unique<StoppableDesktop>();
        desktop_->add_window("ELDEN RING NIGHTREIGN", left, top, width, height);
        desktop_->screen_width = left + width;
        desktop_->screen_height = top + height;
        // Every key changes the screen at once, as a quick game would, so
        // that the capture after it need not wait for the screen to settle.
        keys_sent_ = 0;
        desktop_->on_key = [this](const std::string&) { ++keys_sent_; };
        desktop_->paint = [this](cv::Mat& screen) {
            screen.setTo(cv::Scalar::all(40 + 60 * (keys_sent_ % 3)));
        };
        shop_ = std::make_unique<ScriptedShop>(*presets_, *desktop_);
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> keys;
        for (const std::string& entry : desktop_->journal) {
            if (entry.rfind("key ", 0) == 0)
                keys.push_back(entry);
        }
        return keys;
    }

    void run(ShopRunOptions options = {}) {
        shop_->start_shopping(
            options,
            [this](const std::string& message, const std::string& level) {
                log_.push_back("[" + level + "] " + message);
            },
            [this](const ShopStats& stats) { reported_.push_back(stats); });
    }
    bool logged(const std::string& line) const {
        return std::find(log_.begin(), log_.end(), line) != log_.end();
    }
    // Stops the run once `batches` batches have been walked.
    void stop_after(int batches) {
        shop_->after_walk = [this, batches](int batch) {
            if (batch >= batches)
                shop_->stop();
        };
    }

    std::unique_ptr<StoppableDesktop> desktop_;
    int keys_sent_ = 0;
    std::unique_ptr<PresetManager> presets_;
    std::unique_ptr<ScriptedShop> shop_;
    std::vector<std::string> log_;
    std::vector<ShopStats> reported_;
};

TEST_F(ShopRun, StopsBelowTheCurrencyFloorButNotAtIt) {
    shop_->currencies = {6000, 5000, 4999};
    ShopRunOptions options;
    options.stop_currency = 5000;
    run(options);
    EXPECT_EQ(shop_->batches, 2);
    EXPECT_EQ(shop_->stats.total_purchased, 20);
    EXPECT_TRUE(logged("[WARNING] 暗痕不足（当前4999 < 停止值5000），停止购买"));
    EXPECT_FALSE(shop_->is_running.load());
}

TEST_F(ShopRun, UnreadableOrUntestedCurrencyNeverStopsTheRun) {
    for (const long long stop_currency : {0LL, 5000LL}) {
        SCOPED_TRACE(stop_currency);
        reset(960, 540);
        ShopRunOptions options;
        options.stop_currency = stop_currency;
        stop_after(3);
        run(options);
        EXPECT_EQ(shop_->batches, 3);
        EXPECT_EQ(shop_->currency_reads, stop_currency == 0 ? 0 : 3);
    }
}

TEST_F(ShopRun, EndsOfTheStartWithTheirMessages) {
    struct End {
        const char* name;
        bool enters;
        bool finds;
        std::string mode;
        std::vector<std::string> lines;
    };
    const std::vector<End> ends = {
        {"merchant not opened", false, true, RELIC_MODE_NORMAL, {"[ERROR] 无法进入商人界面"}},
        {"goods not found", true, false, RELIC_MODE_NORMAL,
         {"[WARNING] 未找到遗物", "[ERROR] 首次寻找遗物失败"}},
        {"no purchase point", true, true, "nightly",
         {"[ERROR] 未找到购买坐标: version=new, mode=nightly"}},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        reset(960, 540);
        shop_->enters = end.enters;
        shop_->finds = {end.finds};
        ShopRunOptions options;
        options.mode = end.mode;
        run(options);
        const std::vector<std::string> tail(log_.end() - long(end.lines.size()), log_.end());
        EXPECT_EQ(tail, end.lines);
        EXPECT_EQ(shop_->batches, 0);
        EXPECT_TRUE(keys().empty()) << "nothing bought";
        EXPECT_FALSE(shop_->is_running.load());
    }
}

TEST_F(ShopRun, StopDuringTheStartingWaitPressesNoKeyAtAll) {
    desktop_->on_wait = [this] { shop_->stop(); };
    run();
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(log_, (std::vector<std::string>{"[INFO] 使用默认商人遗物图标（未校准）",
                                              "[INFO] 等待3秒，请切换到游戏商人界面..."}));
}

TEST_F(ShopRun, WalkCountsKeepsAndSellsAndNumbersTheRelicsAcrossBatches) {
    // Relic 14 (fourth of the second batch) qualifies; relic 3 cannot be read.
    shop_->verdict = [](int relic) -> std::optional<bool> {
        if (relic == 3)
            return std::nullopt;
        return relic == 14;
    };
    stop_after(2);
    run();
    EXPECT_EQ(shop_->stats, (ShopStats{20, 1, 18, 18}));
    ASSERT_EQ(shop_->qualified_relics.size(), 1u);
    EXPECT_EQ(shop_->qualified_relics[0].index, 14);
    EXPECT_EQ(reported_.size(), 19u) << "no report for the unreadable relic";
    EXPECT_EQ(reported_.front().total_purchased, 10) << "the purchase reaches the page with a relic";
    EXPECT_EQ(desktop_->count("key 3"), 18);
    EXPECT_EQ(desktop_->count("key right"), 2) << "the kept relic and the unreadable one";
    EXPECT_TRUE(logged("[ERROR] OCR识别失败，跳过"));
    EXPECT_TRUE(logged("[SUCCESS] 合格遗物，保留"));
    EXPECT_TRUE(logged("[INFO]   [正面] 生命力+3"));
}

TEST_F(ShopRun, StopDuringAWalkStillConfirmsBeforeTheRunEnds) {
    shop_->verdict = [this](int relic) -> std::optional<bool> {
        if (relic == 4)
            shop_->stop();
        return false;
    };
    run();
    EXPECT_EQ(shop_->stats.sold, 4);
    ASSERT_GE(log_.size(), 2u);
    EXPECT_EQ(log_.back(), "[INFO] 已确认操作");
    EXPECT_EQ(keys().back(), "key f");
    EXPECT_EQ(keys().size(), 4u + 4u + 1u) << "the purchase, four sales, the confirmation";
    EXPECT_EQ(shop_->batches, 1);
}

TEST_F(ShopRun, AnUnexpectedErrorEndsTheRunWithItsLine) {
    shop_->after_walk = [](int) { throw std::runtime_error("坏了"); };
    run();
    EXPECT_EQ(log_.back(), "[ERROR] 购买过程出错: 坏了");
    EXPECT_FALSE(shop_->is_running.load());
}

TEST_F(ShopRun, PurchasesPointAtTheGoodsOnceAndBuyTenWithTheirKeys) {
    reset(2560, 1440, 100, 50);
    stop_after(2);
    ShopRunOptions options;
    options.version = "old";
    options.mode = RELIC_MODE_DEEPNIGHT;
    run(options);
    // (490, 890) at 4/3, moved by the client origin.
    EXPECT_EQ(desktop_->count("move 753,1236"), 1);
    EXPECT_EQ(desktop_->count("key f2"), 2);
    EXPECT_TRUE(logged("[INFO] 十连购买成功，总购买: 20"));
}

}  // namespace
}  // namespace tessera
