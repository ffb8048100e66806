#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <set>

#include "capture_fixture.h"
#include "core/automation/failed_check_picture.h"
#include "core/automation/repository_filter.h"
#include "core/run/run_context.h"

namespace tessera {
namespace {

using test::CaptureTest;

// A stand-in of the relic ritual screen on the fake desktop. Text regions are
// painted with a colour code that the fake reader turns back into the word
// the game shows there; checkboxes are painted bright or dark, so they go
// through the real checkbox rule.
class FakeRitualScreen {
  public:
    enum class Dialog { None, Sort, Filter };

    bool on_ritual_screen = true;
    int tab = 0;
    int sell_tab = 2;  // -1: no sell tab at all
    bool sort_opens_first = false;
    bool opens_dialogs = true;
    bool checkboxes_stuck = false;
    bool normal = true;
    bool deep = true;
    Dialog dialog = Dialog::None;
    std::string count_text = "12/300";

    // Client area 1280 x 720 at (30, 40): scale 2/3 on both axes.
    static constexpr int LEFT = 30, TOP = 40, WIDTH = 1280, HEIGHT = 720;

    void install(test::FakeDesktop& desktop) {
        desktop.add_window("Elden Ring Nightreign", LEFT, TOP, WIDTH, HEIGHT);
        desktop.paint = [this](cv::Mat& screen) {
            paint(screen(cv::Rect(LEFT, TOP, WIDTH, HEIGHT)));
        };
        desktop.on_key = [this](const std::string& key) { press(key); };
        desktop.on_click = [this](int x, int y) { click(x - LEFT, y - TOP); };
    }

    ScreenTextReader reader() {
        return [this](const cv::Mat& crop) -> std::optional<std::string> {
            if (crop.empty())
                return std::nullopt;
            const cv::Vec3b centre = crop.at<cv::Vec3b>(crop.rows / 2, crop.cols / 2);
            if (centre[2] != 99)
                return std::nullopt;  // not a text region
            const auto words = this->words();
            const auto it = words.find(centre[0]);
            if (it == words.end())
                return std::nullopt;
            return it->second;
        };
    }

  private:
    std::map<int, std::string> words() const {
        return {{10, "遗物仪式"}, {20, "卖出"}, {30, "装备"},
                {40, "筛选"},     {50, "排序"}, {60, count_text}};
    }

    static Region scaled(const Region& r) {
        return scale_region(r, double(WIDTH) / 1920, double(HEIGHT) / 1080);
    }

    static void text(cv::Mat& client, const Region& region, int code) {
        const Region r = scaled(region);
        client(cv::Rect(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1)).setTo(cv::Scalar(code, 0, 99));
    }

    static void checkbox(cv::Mat& client, const Region& region, bool checked) {
        const Region r = scaled(region);
        const cv::Rect box(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
        client(box).setTo(cv::Scalar::all(230));  // the frame is bright either way
        client(cv::Rect(box.x + 4, box.y + 4, box.width - 8, box.height - 8))
            .setTo(cv::Scalar::all(checked ? 200 : 25));
    }

    void paint(cv::Mat client) const {
        if (!on_ritual_screen)
            return;
        text(client, RepositoryFilter::RITUAL_REGION, 10);
        text(client, RepositoryFilter::SELL_REGION, tab == sell_tab ? 20 : 30);
        text(client, RepositoryFilter::COUNT_REGION, 60);
        if (dialog == Dialog::None)
            return;
        text(client, RepositoryFilter::FILTER_TITLE_REGION, dialog == Dialog::Filter ? 40 : 50);
        if (dialog != Dialog::Filter)
            return;
        checkbox(client, RepositoryFilter::NORMAL_CHECKBOX, normal);
        checkbox(client, RepositoryFilter::DEEPNIGHT_CHECKBOX, deep);
    }

    void press(const std::string& key) {
        if (!on_ritual_screen)
            return;
        if (dialog == Dialog::None) {
            if (key == "f2")
                tab = (tab + 1) % 4;
            if (key == "4" && opens_dialogs) {
                dialog = sort_opens_first ? Dialog::Sort : Dialog::Filter;
            }
            return;
        }
        if (key == "f1" && dialog == Dialog::Sort)
            dialog = Dialog::Filter;
        if (key == "1" && dialog == Dialog::Filter)
            normal = deep = false;
        if (key == "q")
            dialog = Dialog::None;
    }

    void click(int x, int y) {
        if (dialog != Dialog::Filter || checkboxes_stuck)
            return;
        const auto inside = [&](const Region& region) {
            const Region r = scaled(region);
            return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2;
        };
        if (inside(RepositoryFilter::NORMAL_CHECKBOX))
            normal = !normal;
        if (inside(RepositoryFilter::DEEPNIGHT_CHECKBOX))
            deep = !deep;
    }
};

class RepositoryNavigationTest : public CaptureTest {
  protected:
    void SetUp() override {
        CaptureTest::SetUp();
        game_.install(*desktop_);
    }

    RepositoryFilter make_filter() {
        desktop_.session().open();
        return RepositoryFilter(desktop_.session(), desktop_.context(), game_.reader());
    }

    FakeRitualScreen game_;
};

TEST_F(RepositoryNavigationTest, ApplyFilterFromAnotherTabThroughTheSortDialog) {
    game_.tab = 1;
    game_.sort_opens_first = true;
    RepositoryFilter filter = make_filter();
    desktop_->journal.clear();
    std::string console;
    console = console_of([&] { EXPECT_TRUE(filter.apply_filter(RelicMode::NORMAL)); });

    EXPECT_TRUE(game_.normal);
    EXPECT_FALSE(game_.deep);
    EXPECT_EQ(game_.dialog, FakeRitualScreen::Dialog::None);
    // Deep checkbox centre (54, 618) and first relic (650, 170) in client
    // pixels, plus the client origin (30, 40).
    // Waits in a row read as one pause (each key's own wait, then the step's).
    const std::vector<std::string> expected = {
        "key f2",       "wait 0.8",                              // to the sell tab
        "key 4",        "wait 0.8",                              // opens the sort dialog
        "key f1",       "wait 0.8",                              // over to the filter
        "key 1",        "wait 0.3",                              // reset: nothing ticked
        "move 84,624",  "wait 0.1", "click 84,624", "wait 0.5",  // tick "遗物"
        "key q",        "wait 0.6",                              // leave the dialog
        "move 680,210", "wait 0.3",                              // onto the first relic
    };
    EXPECT_EQ(desktop_->inputs(), expected);
    EXPECT_NE(console.find("[警告] 未检测到筛选界面，按F1切换 (尝试 1/2)"), std::string::npos);
    EXPECT_NE(console.find("[调试] 筛选标题区域识别到: '筛选'"), std::string::npos);
    EXPECT_NE(console.find("[信息] 已确认在筛选界面"), std::string::npos);
    EXPECT_NE(console.find("\n[筛选模式] normal"), std::string::npos);
    EXPECT_NE(console.find("[调试] 勾选框尺寸: 17x17, 内部区域尺寸: 9x9, 平均灰度值: 25.00"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("[调试] 判断结果: 未勾选 (阈值=85)"), std::string::npos);
    EXPECT_NE(console.find("[调试] 勾选框状态: 遗物=True, 深层的遗物=False"), std::string::npos);
    EXPECT_NE(console.find("[调试] 点击 遗物 勾选框: 屏幕坐标=(84, 624)"), std::string::npos);
    EXPECT_NE(console.find("[结果] 筛选成功"), std::string::npos);
    EXPECT_NE(console.find("[信息] 移动光标到第一个遗物位置: 屏幕坐标=(680, 210)"),
              std::string::npos);

    // Every check wrote its crop (names only: crops of one millisecond share a file).
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(work_dir() / "debug_ocr")) {
        const std::string name = entry.path().filename().string();
        written.insert(name.substr(0, name.find("_2")));
    }
    EXPECT_EQ(written, (std::set<std::string>{"ritual_region", "sell_region", "filter_title_region",
                                              "normal_checkbox", "deepnight_checkbox"}));
}

TEST_F(RepositoryNavigationTest, AdjustsOnlyTheCheckboxesThatDiffer) {
    const struct {
        RelicMode mode;
        bool reset_works;  // false: the reset leaves both ticked
        std::vector<std::string> clicks;
    } cases[] = {
        {RelicMode::DEEPNIGHT, true, {"click 84,658"}},
        {RelicMode::NORMAL, false, {"click 84,658"}},  // both ticked: only the deep one
        {RelicMode::DEEPNIGHT, false, {"click 84,624"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(relic_mode_key(c.mode));
        game_.tab = game_.sell_tab;
        game_.dialog = FakeRitualScreen::Dialog::Filter;
        game_.normal = game_.deep = true;
        if (c.reset_works)
            game_.normal = game_.deep = false;
        RepositoryFilter filter = make_filter();
        desktop_->journal.clear();
        EXPECT_TRUE(filter.adjust_filter_mode(c.mode));
        std::vector<std::string> clicks;
        for (const auto& e : desktop_->inputs()) {
            if (e.rfind("click", 0) == 0)
                clicks.push_back(e);
        }
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(game_.normal, c.mode == RelicMode::NORMAL);
        EXPECT_EQ(game_.deep, c.mode == RelicMode::DEEPNIGHT);
    }
}

TEST_F(RepositoryNavigationTest, EachFailedStepEndsTheFlowWhereItStands) {
    // Not on the ritual screen: nothing is pressed.
    game_.on_ritual_screen = false;
    RepositoryFilter filter = make_filter();
    desktop_->journal.clear();
    EXPECT_FALSE(filter.apply_filter(RelicMode::NORMAL));
    EXPECT_TRUE(desktop_->inputs().empty());

    // No sell tab: ten checks, ten presses of "f2", then false.
    game_.on_ritual_screen = true;
    game_.sell_tab = -1;
    desktop_->journal.clear();
    EXPECT_FALSE(filter.apply_filter(RelicMode::NORMAL));
    EXPECT_EQ(desktop_->count("key f2"), 10);
    EXPECT_EQ(desktop_->count("key 4"), 0);

    // "4" opens nothing: two tries with "f1", the last one unchecked.
    game_.sell_tab = 0;
    game_.tab = 0;
    game_.opens_dialogs = false;
    desktop_->journal.clear();
    std::string console = console_of([&] { EXPECT_FALSE(filter.apply_filter(RelicMode::NORMAL)); });
    EXPECT_EQ(desktop_->count("key f1"), 2);
    EXPECT_EQ(desktop_->count("key 1"), 0);
    EXPECT_EQ(desktop_->count("key q"), 0) << "the game stays where the last key left it";
    EXPECT_NE(console.find("(尝试 2/2)"), std::string::npos);
    EXPECT_NE(console.find("[错误] 无法进入筛选界面"), std::string::npos);

    // Clicks that do not take: opened, reset, one try only, then left with "q".
    game_.opens_dialogs = true;
    game_.checkboxes_stuck = true;
    desktop_->journal.clear();
    console = console_of([&] { EXPECT_FALSE(filter.apply_filter(RelicMode::DEEPNIGHT)); });
    EXPECT_NE(console.find("[结果] 筛选失败"), std::string::npos);
    EXPECT_EQ(desktop_->count("key 1"), 1);
    EXPECT_EQ(desktop_->count("key q"), 1);
    EXPECT_EQ(game_.dialog, FakeRitualScreen::Dialog::None);
    EXPECT_EQ(desktop_->inputs().back(), "wait 0.6") << "no move to the first relic";
}

// Each check that ends the flow leaves one picture of the whole client area,
// named on the run's log; a flow stopped by the user leaves none.
TEST_F(RepositoryNavigationTest, FailedChecksLeaveAPictureNamedOnTheRunLog) {
    struct Failure {
        const char* check;
        std::function<void(FakeRitualScreen&)> arrange;
    };
    const std::vector<Failure> failures = {
        {"遗物仪式界面", [](FakeRitualScreen& g) { g.on_ritual_screen = false; }},
        {"卖出界面", [](FakeRitualScreen& g) { g.sell_tab = -1; }},
        {"筛选界面", [](FakeRitualScreen& g) { g.opens_dialogs = false; }},
    };
    std::vector<std::string> log;
    desktop_.context().set_log_callback(
        [&log](const std::string& message, LogLevel) { log.push_back(message); });
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.check);
        game_ = FakeRitualScreen();
        failure.arrange(game_);
        log.clear();
        RepositoryFilter filter = make_filter();
        console_of([&] { EXPECT_FALSE(filter.apply_filter(RelicMode::NORMAL)); });
        ASSERT_EQ(log.size(), 1u);
        const std::string head = std::string("界面检查失败（") + failure.check + "），识别到: ";
        EXPECT_EQ(log[0].rfind(head, 0), 0u) << log[0];
        const std::string path =
            log[0].substr(log[0].rfind("截图: ") + std::string("截图: ").size());
        EXPECT_EQ(std::filesystem::path(path).parent_path(), app_root() / FAILED_CHECKS_DIR);
        const cv::Mat picture = cv::imread(path);
        EXPECT_EQ(picture.cols, FakeRitualScreen::WIDTH);
        EXPECT_GT(picture.rows, FakeRitualScreen::HEIGHT) << "the frame and the caption band";
    }
    game_ = FakeRitualScreen();
    game_.sell_tab = -1;
    log.clear();
    RepositoryFilter filter = make_filter();
    desktop_.run().running().store(false);
    console_of([&] { EXPECT_FALSE(filter.apply_filter(RelicMode::NORMAL)); });
    EXPECT_TRUE(log.empty());
}

TEST_F(RepositoryNavigationTest, ReadsTheRelicCount) {
    RepositoryFilter filter = make_filter();
    const struct {
        std::string text;
        std::optional<int> count;
        std::string line;
    } cases[] = {
        {" 12/300\xE3\x80\x80", 12, "[信息] 检测到遗物数量: 12"},
        {"\xEF\xBC\x97\xEF\xBC\x95", 75, "[信息] 检测到遗物数量: 75"},
        {"数量", std::nullopt, "[警告] 未能从文本中提取数字"},
        {"99999999999", std::nullopt, "[错误] 解析遗物数量失败: "},
    };
    const auto read = [](const Result<int>& count) {
        return count ? std::optional<int>(*count) : std::nullopt;
    };
    for (const auto& c : cases) {
        game_.count_text = c.text;
        const std::string console =
            console_of([&] { EXPECT_EQ(read(filter.detect_relic_count()), c.count); });
        EXPECT_NE(console.find(c.line), std::string::npos) << console;
    }
    const std::string console = console_of([&] { filter.detect_relic_count(); });
    EXPECT_NE(console.find("[调试] 识别到的文本: '99999999999'"), std::string::npos);

    game_.on_ritual_screen = false;  // OCR reads nothing
    EXPECT_NE(console_of([&] {
                  EXPECT_EQ(filter.detect_relic_count().error(), "遗物数量识别失败");
              }).find("[警告] 遗物数量识别失败"),
              std::string::npos);
}

TEST_F(RepositoryNavigationTest, WithoutOcrEveryCheckFailsAtOnce) {
    desktop_.session().open();
    RepositoryFilter filter(desktop_.session(), desktop_.context(), ScreenTextReader());
    desktop_->journal.clear();
    const std::string console = console_of([&] {
        EXPECT_FALSE(filter.verify_ritual_interface());
        EXPECT_FALSE(filter.verify_sell_interface());
        EXPECT_FALSE(filter.verify_filter_interface());
        EXPECT_FALSE(filter.detect_relic_count());
    });
    EXPECT_NE(console.find("[警告] OCR引擎未初始化，无法验证界面"), std::string::npos);
    EXPECT_NE(console.find("[警告] OCR引擎未初始化，无法验证筛选界面"), std::string::npos);
    EXPECT_NE(console.find("[警告] OCR引擎未初始化，无法检测遗物数量"), std::string::npos);
    EXPECT_TRUE(desktop_->journal.empty()) << "nothing captured, nothing pressed";
}

// A point is only ever placed in the game's client area: without one the
// pointer stays where it is and nothing is clicked.
TEST_F(RepositoryNavigationTest, PointsOfAWindowThatIsGoneGoNowhere) {
    RepositoryFilter filter = make_filter();
    desktop_->handles.clear();
    desktop_->clients.clear();
    desktop_->journal.clear();
    std::string console = console_of([&] {
        filter.click_checkbox(true);
        filter.move_to_first_relic();
    });
    const auto pointer_or_click = [&] {
        return std::count_if(desktop_->journal.begin(), desktop_->journal.end(),
                             [](const std::string& entry) {
                                 return entry.rfind("move", 0) == 0 || entry.rfind("click", 0) == 0;
                             });
    };
    EXPECT_EQ(pointer_or_click(), 0);
    EXPECT_NE(console.find("[错误] 无法移动鼠标: 无法获取游戏窗口位置"), std::string::npos);
    EXPECT_NE(console.find("[错误] 无法获取游戏窗口位置"), std::string::npos);

    // No game window at all.
    desktop_->windows.clear();
    desktop_.session().open();
    desktop_->journal.clear();
    console = console_of([&] {
        filter.click_checkbox(true);
        filter.move_to_first_relic();
    });
    EXPECT_EQ(pointer_or_click(), 0);
}

}  // namespace
}  // namespace tessera
