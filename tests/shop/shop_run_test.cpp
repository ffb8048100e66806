// The shop run's own decisions, with the game's screens played by a script:
// where it stops, what it logs, what it counts, and which keys reach the game.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/shop_automation/merchant_screen.h"
#include "core/shop_automation/reroll_backup.h"
#include "core/shop_automation/save_load_reroll.h"
#include "core/shop_automation/shop_automation.h"
#include "desktop/fake_desktop.h"
#include "support/game_text.h"
#include "support/save_fixture.h"
#include "support/shop_rig.h"

namespace tessera {
namespace {

using test::FakeDesktop;

// Effects of data/relic_effects.tsv: the presets want the first two; a relic
// with the first and the third is a single match.
constexpr std::int64_t PHYSICAL_ATTACK_2 = 7001402;
constexpr std::int64_t VIGOR_3 = 7000002;
constexpr std::int64_t FAITH_1 = 7000600;

// The game's part in a shop run, played by a script the test sets: what the
// merchant's screens show and what each read of the screen's text gives.
// Purchases, the walk, the reroll and every key go through the real code.
struct ShopScript {
    std::deque<bool> enters{true};     // per opening of the merchant; then true
    std::deque<bool> finds{true};      // per search for the goods; then true
    std::deque<long long> currencies;  // then unreadable
    int currency_reads = 0;
    // Per bought relic in walk order: absent = unreadable, else qualified or not.
    std::function<std::optional<bool>(int relic)> verdict = [](int) { return false; };
    // What each raw read of a screen region gives (the world's corner after
    // a load); then nothing.
    std::deque<std::string> region_reads;
    int relics_read = 0;
    // The relic the game shows, from 1; set by the fixture, which sees the keys.
    std::function<int()> shown_relic;

    static bool next(std::deque<bool>& answers) {
        const bool answer = answers.empty() ? true : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
};

class ScriptedMerchant : public MerchantSteps {
  public:
    ScriptedMerchant(ShopScript& script, const ShopTools& tools) : script_(script), tools_(tools) {}
    bool enter() override {
        const bool entered = ShopScript::next(script_.enters);
        if (!entered)
            tools_.log("无法进入商人界面", LogLevel::Error);
        return entered;
    }
    bool find_goods() override {
        const bool found = ShopScript::next(script_.finds);
        if (!found)
            tools_.log("未找到遗物", LogLevel::Warning);
        return found;
    }
    std::optional<long long> read_currency() override {
        ++script_.currency_reads;
        if (script_.currencies.empty())
            return std::nullopt;
        const long long value = script_.currencies.front();
        script_.currencies.pop_front();
        return value;
    }

  private:
    ShopScript& script_;
    ShopTools tools_;
};

class ScriptedReader : public ShopReader {
  public:
    explicit ScriptedReader(ShopScript& script) : script_(script) {}
    RawResult read_region(const cv::Mat&) override {
        if (script_.region_reads.empty())
            return {};
        RawResult read;
        read.success = true;
        read.entries = {script_.region_reads.front()};
        script_.region_reads.pop_front();
        return read;
    }
    ClassificationResult read_relic(const std::vector<cv::Mat>&, RelicMode,
                                    LowConfidenceSink*) override {
        ++script_.relics_read;
        const std::optional<bool> qualified = script_.verdict(script_.shown_relic());
        ClassificationResult result;
        if (!qualified)
            return result;
        result.success = true;
        const std::string first = test::affix_entry(PHYSICAL_ATTACK_2);
        const std::string second = test::affix_entry(*qualified ? VIGOR_3 : FAITH_1);
        result.affixes = {{first, first, true, false, 1.0}, {second, second, true, false, 1.0}};
        return result;
    }

  private:
    ShopScript& script_;
};

class ShopRun : public test::SaveStoreTest {
  protected:
    void SetUp() override {
        SaveStoreTest::SetUp();
        presets_ = std::make_unique<PresetManager>();
        presets_->update_general_preset(RelicMode::NORMAL,
                                        test::affix_entries({PHYSICAL_ATTACK_2, VIGOR_3}));
        reset(960, 540);
    }
    // A fresh game window of this client size, a fresh script and a fresh
    // shop over them.
    void reset(int width, int height, int left = 0, int top = 0) {
        log_.clear();
        reported_.clear();
        shop_.reset();
        script_ = ShopScript();
        desktop_ = std::make_unique<FakeDesktop>();
        desktop_->add_window("ELDEN RING NIGHTREIGN", left, top, width, height);
        desktop_->screen_width = left + width;
        desktop_->screen_height = top + height;
        // Every key changes the screen at once, as a quick game would, so
        // that the capture after it need not wait for the screen to settle.
        keys_sent_ = 0;
        relics_passed_ = 0;
        desktop_->on_key = [this](const std::string& key) {
            ++keys_sent_;
            if (key == "right" || key == "3")
                ++relics_passed_;
        };
        desktop_->paint = [this](cv::Mat& screen) {
            screen.setTo(cv::Scalar::all(40 + 60 * (keys_sent_ % 3)));
        };
        script_.shown_relic = [this] { return relics_passed_ + 1; };
        ShopParts parts;
        parts.reader = &reader_;
        parts.merchant = [this](const ShopTools& tools) {
            return std::make_unique<ScriptedMerchant>(script_, tools);
        };
        shop_ = std::make_unique<ShopAutomation>(*presets_, nullptr, Settings(), *desktop_,
                                                 std::move(parts));
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> keys;
        for (const std::string& entry : desktop_->journal) {
            if (entry.rfind("key ", 0) == 0)
                keys.push_back(entry);
        }
        return keys;
    }
    // Each purchase of ten asks for them with "f2".
    int batches() const { return desktop_->count("key f2"); }
    int rerolls() const {
        return int(std::count(log_.begin(), log_.end(), "[INFO] 开始退出到标题画面..."));
    }
    LogCallback log_to_list() {
        return [this](const std::string& message, LogLevel level) {
            log_.push_back("[" + std::string(platform::log_level_name(level)) + "] " + message);
        };
    }

    void run(ShopRunOptions options = {}) {
        shop_->start_shopping(options, log_to_list(),
                              [this](const ShopStats& stats) { reported_.push_back(stats); });
    }
    bool logged(const std::string& line) const {
        return std::find(log_.begin(), log_.end(), line) != log_.end();
    }
    // Stops the run as the last relic of the `batches`-th purchase is read;
    // that batch's walk ends as it would have anyway.
    void stop_after(int batches) {
        script_.verdict = [this, batches, verdict = script_.verdict](int relic) {
            if (relic == batches * 10)
                shop_->stop();
            return verdict(relic);
        };
    }

    std::unique_ptr<FakeDesktop> desktop_;
    int keys_sent_ = 0;
    int relics_passed_ = 0;  // kept or sold in the walks so far
    ShopScript script_;
    ScriptedReader reader_{script_};
    std::unique_ptr<PresetManager> presets_;
    std::unique_ptr<ShopAutomation> shop_;
    std::vector<std::string> log_;
    std::vector<ShopStats> reported_;
};

TEST_F(ShopRun, StopsBelowTheCurrencyFloorButNotAtIt) {
    script_.currencies = {6000, 5000, 4999};
    ShopRunOptions options;
    options.stop_currency = 5000;
    run(options);
    EXPECT_EQ(batches(), 2);
    EXPECT_EQ(shop_->stats().total_purchased, 20);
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
        EXPECT_EQ(batches(), 3);
        EXPECT_EQ(script_.currency_reads, stop_currency == 0 ? 0 : 3);
    }
}

TEST_F(ShopRun, EndsOfTheStartWithTheirMessages) {
    struct End {
        const char* name;
        bool enters;
        bool finds;
        std::string version;
        std::vector<std::string> lines;
    };
    const std::vector<End> ends = {
        {"merchant not opened", false, true, "new", {"[ERROR] 无法进入商人界面"}},
        {"goods not found",
         true,
         false,
         "new",
         {"[WARNING] 未找到遗物", "[ERROR] 首次寻找遗物失败"}},
        {"no purchase point",
         true,
         true,
         "nightly",
         {"[ERROR] 未找到购买坐标: version=nightly, mode=normal"}},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        reset(960, 540);
        script_.enters = {end.enters};
        script_.finds = {end.finds};
        ShopRunOptions options;
        options.version = end.version;
        run(options);
        const std::vector<std::string> tail(log_.end() - long(end.lines.size()), log_.end());
        EXPECT_EQ(tail, end.lines);
        EXPECT_TRUE(keys().empty()) << "nothing bought";
        EXPECT_FALSE(shop_->is_running.load());
    }
}

TEST_F(ShopRun, StopDuringTheStartingWaitPressesNoKeyAtAll) {
    desktop_->on_wait = [this] { shop_->stop(); };
    run();
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(log_, (std::vector<std::string>{"[INFO] 等待3秒，请切换到游戏商人界面..."}));
}

TEST_F(ShopRun, WalkCountsKeepsAndSellsAndNumbersTheRelicsAcrossBatches) {
    // Relic 14 (fourth of the second batch) qualifies; relic 3 cannot be read.
    script_.verdict = [](int relic) -> std::optional<bool> {
        if (relic == 3)
            return std::nullopt;
        return relic == 14;
    };
    stop_after(2);
    run();
    EXPECT_EQ(shop_->stats(), (ShopStats{20, 1, 18, 18}));
    ASSERT_EQ(shop_->qualified_relics().size(), 1u);
    EXPECT_EQ(shop_->qualified_relics()[0].index, 14);
    EXPECT_EQ(reported_.size(), 19u) << "no report for the unreadable relic";
    EXPECT_EQ(script_.relics_read, 21) << "the unreadable relic is looked at twice";
    EXPECT_EQ(reported_.front().total_purchased, 10) << "the purchase reaches the page with a relic";
    EXPECT_EQ(desktop_->count("key 3"), 18);
    EXPECT_EQ(desktop_->count("key right"), 2) << "the kept relic and the unreadable one";
    EXPECT_TRUE(logged("[ERROR] OCR识别失败，跳过"));
    EXPECT_TRUE(logged("[SUCCESS] 合格遗物，保留"));
    EXPECT_TRUE(logged("[INFO]   [正面] " + test::affix_entry(VIGOR_3)));
}

TEST_F(ShopRun, StopDuringAWalkStillConfirmsBeforeTheRunEnds) {
    script_.verdict = [this](int relic) -> std::optional<bool> {
        if (relic == 4)
            shop_->stop();
        return false;
    };
    run();
    EXPECT_EQ(shop_->stats().sold, 4);
    ASSERT_GE(log_.size(), 2u);
    EXPECT_EQ(log_.back(), "[INFO] 已确认操作");
    EXPECT_EQ(keys().back(), "key f");
    EXPECT_EQ(keys().size(), 4u + 4u + 1u) << "the purchase, four sales, the confirmation";
    EXPECT_EQ(batches(), 1);
}

TEST_F(ShopRun, AnUnexpectedErrorEndsTheRunWithItsLine) {
    script_.verdict = [](int relic) -> std::optional<bool> {
        if (relic == 2)
            throw std::runtime_error("坏了");
        return false;
    };
    run();
    EXPECT_EQ(log_.back(), "[ERROR] 购买过程出错: 坏了");
    EXPECT_FALSE(shop_->is_running.load());
}

TEST_F(ShopRun, PurchasesPointAtTheGoodsOnceAndBuyTenWithTheirKeys) {
    reset(2560, 1440, 100, 50);
    stop_after(2);
    ShopRunOptions options;
    options.version = "old";
    options.mode = RelicMode::DEEPNIGHT;
    run(options);
    // (490, 890) at 4/3, moved by the client origin.
    EXPECT_EQ(desktop_->count("move 753,1236"), 1);
    EXPECT_EQ(desktop_->count("key f2"), 2);
    EXPECT_TRUE(logged("[INFO] 十连购买成功，总购买: 20"));
}

TEST_F(ShopRun, SaveLoadWithoutATargetRunsOnTheStopCurrency) {
    script_.currencies = {4999};
    ShopRunOptions options;
    options.sl_mode_enabled = true;
    options.sl_qualified_target = 0;
    options.stop_currency = 5000;
    run(options);
    EXPECT_EQ(rerolls(), 0);
    EXPECT_EQ(log_.back(), "[WARNING] 暗痕不足（当前4999 < 停止值5000），停止购买");
}

TEST_F(ShopRun, AnUnreadableCurrencyLeavesOnePictureARun) {
    script_.region_reads = {"暗痕", "暗痕", "暗痕"};
    test::ShopRig rig(*desktop_, nullptr);
    ASSERT_TRUE(rig.session.open());
    rig.run.set_log_callback(log_to_list());
    MerchantScreen merchant(rig.tools(&reader_));
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(merchant.read_currency(), std::nullopt);
    const auto pictured = std::count_if(log_.begin(), log_.end(), [](const std::string& line) {
        return line.rfind("[WARNING] 界面检查失败（暗痕），识别到: 暗痕，截图: ", 0) == 0;
    });
    EXPECT_EQ(pictured, 1);
    const auto pictures = std::filesystem::directory_iterator(app_root() / "data" / "failed_checks");
    EXPECT_EQ(std::distance(begin(pictures), end(pictures)), 1);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "[WARNING] 暗痕文本无数字: 暗痕"), 3);
}

// The real reroll against a save store in a temporary folder: the save of
// the run's start comes back, the spent one is kept beside it as ".bak".
class ShopReroll : public ShopRun {
  protected:
    void SetUp() override {
        ShopRun::SetUp();
        write_login_file(test::login_file({{ALICE, {{"AccountName", "alice"}}}}));
        write_file(save_file(ALICE), "start of the run");
        Result<RerollBackup> prepared = prepare_reroll_backup(steam_dir().string());
        ASSERT_TRUE(prepared) << prepared.error();
        backup_ = std::move(*prepared);
        write_file(save_file(ALICE), "currency spent");
        script_.currencies = {5000};
    }
    ShopRunOptions options(long long target = 1) const {
        ShopRunOptions options;
        options.sl_mode_enabled = true;
        options.sl_qualified_target = target;
        options.save_manager = backup_.store.get();
        options.steam_id = backup_.steam_id;
        options.backup_path = backup_.backup_path;
        return options;
    }
    // The keys from the first "q" on.
    std::vector<std::string> reroll_keys() const {
        const std::vector<std::string> all = keys();
        return {std::find(all.begin(), all.end(), "key q"), all.end()};
    }
    RerollBackup backup_;
};

// With the target 3 and one qualified relic per batch, the run rerolls once
// when the currency reads 9999, buys two more batches and ends at the top of
// the next pass.
TEST_F(ShopReroll, RerollsBelowTheThresholdAndEndsAtTheTarget) {
    script_.verdict = [](int relic) -> std::optional<bool> { return relic % 10 == 1; };
    script_.currencies = {10000, 9999};  // then unreadable, which only buys
    script_.region_reads = {"12345"};    // the world after the first load
    ShopRunOptions run_options = options(3);
    run_options.stop_currency = 50000;  // not the test in this mode
    run(run_options);
    EXPECT_EQ(rerolls(), 1);
    EXPECT_EQ(batches(), 3);
    EXPECT_TRUE(logged("[WARNING] 暗痕不足 (9999 < 10000)，合格遗物 1/3，执行存档恢复..."));
    EXPECT_EQ(log_.back(), "[SUCCESS] 已达到目标合格遗物数量 (3/3)");
    EXPECT_EQ(shop_->stats(), (ShopStats{20, 3, 18, 18})) << "qualified outlives the reroll";
    EXPECT_NE(std::find(reported_.begin(), reported_.end(), ShopStats{0, 1, 0, 0}), reported_.end())
        << "the reset reaches the page";
    std::vector<int> indexes;
    for (const RelicRecord& relic : shop_->qualified_relics())
        indexes.push_back(relic.index);
    EXPECT_EQ(indexes, (std::vector<int>{1, 1, 11})) << "numbered afresh after the reroll";
    // (145, 890) at half size: the first purchase after the reroll points again.
    EXPECT_EQ(desktop_->count("move 72,445"), 2);
}

TEST_F(ShopReroll, AFailedStepAfterTheCurrencyRanLowEndsTheRunWithItsLines) {
    struct End {
        const char* name;
        bool with_store;
        bool enters;
        bool finds;
        std::vector<std::string> lines;
    };
    const std::vector<End> ends = {
        {"reroll failed",
         false,
         true,
         true,
         {"[ERROR] 存档恢复参数缺失", "[ERROR] 存档恢复操作失败，停止购买"}},
        {"merchant not reopened",
         true,
         false,
         true,
         {"[ERROR] 无法进入商人界面", "[ERROR] SL后无法进入商人界面"}},
        {"goods not found again",
         true,
         true,
         false,
         {"[WARNING] 未找到遗物", "[ERROR] SL后无法找到遗物"}},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        reset(960, 540);
        script_.currencies = {12000, 9000};
        script_.region_reads = {"12345"};
        script_.enters = {true, end.enters};
        script_.finds = {true, end.finds};
        ShopRunOptions run_options = options(5);
        if (!end.with_store)
            run_options.save_manager = nullptr;
        run(run_options);
        const std::vector<std::string> tail(log_.end() - long(end.lines.size()), log_.end());
        EXPECT_EQ(tail, end.lines);
        EXPECT_EQ(batches(), 1);
        EXPECT_TRUE(shop_->outcome().failed());
    }
}

TEST_F(ShopReroll, QuitsRestoresAndLoadsUntilTheWorldShows) {
    script_.verdict = [](int relic) -> std::optional<bool> { return relic == 1; };
    script_.region_reads = {"", "1.02", "12345"};
    run(options());
    EXPECT_EQ(read_text(save_file(ALICE)), "start of the run");
    EXPECT_EQ(read_text(save_file(ALICE).string() + ".bak"), "currency spent");
    const std::vector<std::string> expected = {"key q", "key escape", "key f1", "key up",
                                               "key f", "key f",      "key left", "key f",
                                               "key f", "key f",      "key f"};
    const std::vector<std::string> sent = reroll_keys();
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + long(expected.size())),
              expected);
    for (const char* line :
         {"[INFO] 开始退出到标题画面...", "[INFO] 等待返回首页画面...", "[INFO] 恢复存档...",
          "[SUCCESS] 存档恢复成功", "[INFO] 读取存档并等待进入游戏...",
          "[SUCCESS] 检测到游戏界面（识别到: 12345）", "[SUCCESS] 已重新进入游戏，继续购买"})
        EXPECT_TRUE(logged(line)) << line;
    EXPECT_EQ(log_.back(), "[SUCCESS] 已达到目标合格遗物数量 (1/1)");
}

TEST_F(ShopReroll, FailuresEndTheRunAndLeaveTheSaveAsTheyFoundIt) {
    struct Failure {
        const char* name;
        std::function<void(ShopRunOptions&)> arrange;
        std::vector<std::string> lines;  // the last lines of the run
        std::string save;                // the save at the end
    };
    const std::vector<Failure> failures = {
        {"no store", [](ShopRunOptions& o) { o.save_manager = nullptr; },
         {"[ERROR] 存档恢复参数缺失", "[ERROR] 存档恢复操作失败，停止购买"}, "currency spent"},
        {"backup deleted",
         [](ShopRunOptions& o) { std::filesystem::remove(std::filesystem::u8path(o.backup_path)); },
         {"[ERROR] 存档恢复失败: 备份文件不存在", "[ERROR] 存档恢复操作失败，停止购买"},
         "currency spent"},
        {"the world never shows", [](ShopRunOptions&) {},
         {"[ERROR] 等待进入游戏超时", "[ERROR] 存档恢复操作失败，停止购买"}, "start of the run"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        reset(960, 540);
        script_.currencies = {5000};
        script_.region_reads = std::deque<std::string>(200, "1.02");
        write_file(save_file(ALICE), "currency spent");
        write_file(backup_file(ALICE, REROLL_BACKUP_NAME), "start of the run");
        ShopRunOptions run_options = options();
        failure.arrange(run_options);
        run(run_options);
        const std::vector<std::string> tail(log_.end() - long(failure.lines.size()), log_.end());
        EXPECT_EQ(tail, failure.lines);
        EXPECT_EQ(read_text(save_file(ALICE)), failure.save);
        EXPECT_EQ(batches(), 0);
    }
    EXPECT_EQ(desktop_->count("key f"), 3 + SaveLoadReroll::GAME_DETECT_ATTEMPTS)
        << "the quit's three, then one per load attempt";
}

TEST_F(ShopReroll, StopAtTheTitleEndsTheRerollBeforeTheRestore) {
    desktop_->on_wait = [this] {
        if (logged("[INFO] 等待返回首页画面..."))
            shop_->stop();
    };
    run(options());
    EXPECT_FALSE(logged("[INFO] 恢复存档..."));
    EXPECT_FALSE(logged("[ERROR] 存档恢复操作失败，停止购买")) << "a stop is a stop";
    EXPECT_TRUE(shop_->outcome().stopped());
    EXPECT_EQ(read_text(save_file(ALICE)), "currency spent");
}

}  // namespace
}  // namespace tessera
