#include "core/run/game_session.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "capture_fixture.h"
#include "core/automation/game_window_locator.h"
#include "core/automation/repository_filter.h"
#include "core/automation/screen_checks.h"
#include "core/automation/screen_layout.h"

namespace tessera {
namespace {

using test::CaptureTest;

class GameSessionTest : public CaptureTest {
  protected:
    GameSession& opened() {
        session().open();
        return session();
    }
    GameSession& session() { return desktop_.session(); }
};

// Scaled per axis to a 16:9 client area; in one of another shape the game
// draws its 16:9 picture centred between black bars, and that is scaled.
TEST_F(GameSessionTest, ScalesTheReferenceLayoutToTheGamesPicture) {
    const struct {
        int width, height;
        std::string factor_x, factor_y;
        Region count_region;
        Point first_relic;
        Region first_line;
        Point picture_corner = {0, 0};
    } cases[] = {
        {1920,
         1080,
         "1.0000",
         "1.0000",
         {1620, 730, 1675, 760},
         {975, 255},
         {1107, 810, 1700, 833}},
        {2560,
         1440,
         "1.3333",
         "1.3333",
         {2160, 973, 2233, 1013},
         {1300, 340},
         {1476, 1080, 2266, 1110}},
        {1600, 900, "0.8333", "0.8333", {1350, 608, 1395, 633}, {812, 212}, {922, 675, 1416, 694}},
        {1366, 768, "0.7115", "0.7111", {1152, 519, 1191, 540}, {693, 181}, {787, 576, 1209, 592}},
        {1920,
         1200,
         "1.0000",
         "1.0000",
         {1620, 730, 1675, 760},
         {975, 255},
         {1107, 810, 1700, 833},
         {0, 60}},
        {2560,
         1080,
         "1.0000",
         "1.0000",
         {1620, 730, 1675, 760},
         {975, 255},
         {1107, 810, 1700, 833},
         {320, 0}},
        {1280,
         800,
         "0.6667",
         "0.6667",
         {1080, 486, 1116, 506},
         {650, 170},
         {738, 540, 1133, 555},
         {0, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        desktop_->windows.clear();
        desktop_->add_window("ELDEN RING NIGHTREIGN", 40, 30, c.width, c.height);
        const std::string console = console_of([&] { opened(); });
        const ReferenceScale& scale = session().scale();
        EXPECT_EQ(scale.x, session().picture().width / 1920.0);
        EXPECT_EQ(scale.y, session().picture().height / 1080.0);
        EXPECT_EQ(scale.region(RepositoryFilter::COUNT_REGION), c.count_region);
        EXPECT_EQ(scale.point(RepositoryFilter::FIRST_RELIC_POS), c.first_relic);
        EXPECT_EQ(scale.region({1107, 810, 1700, 833}), c.first_line);
        EXPECT_EQ(session().picture().left, c.picture_corner.x);
        EXPECT_EQ(session().picture().top, c.picture_corner.y);
        const auto screen = session().to_screen(RepositoryFilter::FIRST_RELIC_POS);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->x, 40 + c.picture_corner.x + c.first_relic.x);
        EXPECT_EQ(screen->y, 30 + c.picture_corner.y + c.first_relic.y);

        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string picture_w = std::to_string(session().picture().width);
        const std::string picture_h = std::to_string(session().picture().height);
        EXPECT_NE(console.find("  检测到的游戏窗口客户区分辨率: " + size + "\n"),
                  std::string::npos);
        EXPECT_NE(console.find("  缩放因子 X: " + c.factor_x + " (" + picture_w + "/1920)\n" +
                               "  缩放因子 Y: " + c.factor_y + " (" + picture_h + "/1080)\n"),
                  std::string::npos)
            << console;
        EXPECT_NE(console.find("[调试] 客户区屏幕坐标: left=40, top=30, width=" +
                               std::to_string(c.width) + ", height=" + std::to_string(c.height)),
                  std::string::npos);
    }
}

// The game's own program wins over any title; a browser or other known
// program is never taken for the game, whatever its title says.
TEST_F(GameSessionTest, ChoosesByTheGamesProgramBeforeAnyTitle) {
    const struct {
        std::vector<std::pair<std::string, std::string>> windows;  // title, program; topmost first
        std::string expected;                                      // empty: no game window
        std::string rule;
    } cases[] = {
        {{{"NIGHTREIGN 攻略 - Mozilla Firefox", "navigator firefox"}}, "", ""},
        {{{"NIGHTREIGN 攻略 - Google Chrome", "google-chrome google-chrome"},
          {"ELDEN RING NIGHTREIGN", "steam_app_2622380 steam_app_2622380"}},
         "ELDEN RING NIGHTREIGN",
         "游戏程序"},
        {{{"ELDEN RING NIGHTREIGN", "navigator firefox"}, {"Game", "nightreign.exe"}},
         "Game",
         "游戏程序"},
        {{{"NIGHTREIGN wiki", "msedge.exe"}, {"ELDEN RING NIGHTREIGN", "wine.exe"}},
         "ELDEN RING NIGHTREIGN",
         "游戏标题"},
        {{{"NIGHTREIGN discord", "discord discord"}, {"nightreign", "some-player"}},
         "nightreign",
         "标题含 NIGHTREIGN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        desktop_->windows.clear();
        desktop_->handles.clear();
        for (const auto& [title, program] : c.windows)
            desktop_->add_window(title, 10, 10, 1280, 720, program);
        const auto found = find_game_window(*desktop_);
        if (c.expected.empty()) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->info.title, c.expected);
        EXPECT_EQ(found->rule.rfind(c.rule, 0), 0u) << found->rule;
    }
}

// Window lists run topmost first.
TEST_F(GameSessionTest, PrefersTheGamesExactTitleThenTheTopmostWindowNamingIt) {
    const struct {
        std::vector<std::string> titles;
        std::string expected;  // empty: no game window
    } cases[] = {
        {{"Nightreign relics guide - Browser", "ELDEN RING NIGHTREIGN"}, "ELDEN RING NIGHTREIGN"},
        {{"Steam", "  elden ring NightReign\t", "ELDEN RING NIGHTREIGN"},
         "  elden ring NightReign\t"},
        {{"Nightreign relics guide - Browser", "NIGHTREIGN wiki"},
         "Nightreign relics guide - Browser"},
        {{"Steam", "ELDEN RING NIGHTREIGN (2)"}, "ELDEN RING NIGHTREIGN (2)"},
        {{"Steam", "ELDEN RING", "NIGHT REIGN"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        desktop_->windows.clear();
        desktop_->handles.clear();
        for (const auto& title : c.titles)
            desktop_->add_window(title, 10, 10, 1280, 720);
        if (c.expected.empty()) {
            EXPECT_FALSE(session().open());
            continue;
        }
        ASSERT_TRUE(session().open());
        EXPECT_EQ(session().window()->title, c.expected);
    }
}

TEST_F(GameSessionTest, CapturesTheClientAreaAsBgrAndCutsRegionsFromIt) {
    desktop_->add_window("NIGHTREIGN", 100, 50, 1920, 1080);
    desktop_->paint = [](cv::Mat& screen) {
        screen(cv::Rect(100, 50, 1920, 1080)).setTo(cv::Scalar(10, 20, 30));
        // Reference point (130, 30) of the ritual title, in screen pixels.
        screen.at<cv::Vec3b>(50 + 30, 100 + 130) = cv::Vec3b(255, 0, 0);
    };
    desktop_->screen_width = 2200;
    desktop_->screen_height = 1200;

    const auto frame = opened().look();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels.size(), cv::Size(1920, 1080));
    EXPECT_EQ(frame->pixels.type(), CV_8UC3);
    EXPECT_EQ(frame->pixels.at<cv::Vec3b>(0, 0), cv::Vec3b(10, 20, 30)) << "channels are BGR";
    EXPECT_EQ(desktop_->journal.back(), "capture 100,50,1920,1080");
    const std::size_t captures = desktop_->journal.size();

    const cv::Mat ritual = frame->region(RepositoryFilter::RITUAL_REGION);
    EXPECT_EQ(ritual.size(), cv::Size(150, 60));
    EXPECT_EQ(ritual.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 0, 0));

    // A region that reaches past the frame is clipped, one fully outside is empty.
    EXPECT_EQ(frame->region({1900, 1070, 2000, 1200}).size(), cv::Size(20, 10));
    EXPECT_TRUE(frame->region({2000, 0, 2100, 10}).empty());

    const auto lines = relic_affix_lines(frame);
    ASSERT_EQ(lines.size(), 6u);
    const int heights[] = {23, 25, 23, 24, 24, 24};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].size(), cv::Size(593, heights[i])) << i;
        EXPECT_EQ(lines[i].at<cv::Vec3b>(0, 0), cv::Vec3b(10, 20, 30));
    }
    EXPECT_EQ(lines[0].data, lines[5].data - (954 - 810) * lines[0].step[0])
        << "the six lines are views of one frame";
    EXPECT_EQ(desktop_->journal.size(), captures) << "regions are cut without capturing again";
}

// A glance at an affix area alone cuts the very pixels a look cuts for the
// same lines, at any size and in a letterboxed picture, so that lines read
// from the glance are met again in the look.
TEST_F(GameSessionTest, AGlanceAtAnAffixAreaCutsTheLinesOfTheLook) {
    desktop_->screen_width = 2700;
    desktop_->screen_height = 1500;
    desktop_->paint = [](cv::Mat& screen) {
        cv::theRNG().state = 7;
        cv::randu(screen, 0, 255);
    };
    for (const cv::Size client :
         {cv::Size(1920, 1080), cv::Size(1366, 768), cv::Size(2560, 1080), cv::Size(1280, 800)}) {
        SCOPED_TRACE(std::to_string(client.width) + "x" + std::to_string(client.height));
        desktop_->windows.clear();
        desktop_->add_window("ELDEN RING NIGHTREIGN", 40, 30, client.width, client.height);
        const auto frame = opened().look();
        const auto glance = session().glance({layout::AFFIX_AREA, layout::SHOP_AFFIX_AREA});
        ASSERT_TRUE(frame);
        ASSERT_TRUE(glance);
        const std::pair<std::vector<cv::Mat>, std::vector<cv::Mat>> pairs[] = {
            {relic_affix_lines(frame), relic_affix_lines_in((*glance)[0], frame->scale)},
            {shop_affix_lines(frame), shop_affix_lines_in((*glance)[1], frame->scale)},
        };
        for (const auto& [looked, glanced] : pairs) {
            ASSERT_EQ(glanced.size(), looked.size());
            for (std::size_t i = 0; i < looked.size(); ++i) {
                ASSERT_EQ(glanced[i].size(), looked[i].size()) << i;
                EXPECT_EQ(cv::norm(glanced[i], looked[i], cv::NORM_INF), 0.0) << i;
            }
        }
    }
}

// Nothing but the game's own client area is ever read: not the desktop, not
// the screen under a window whose client area is unknown.
TEST_F(GameSessionTest, WithoutGameWindowNothingIsCaptured) {
    desktop_->add_window("Steam", 0, 0, 800, 600);
    EXPECT_FALSE(session().open());
    EXPECT_EQ(session().scale().x, 1.0);
    EXPECT_FALSE(session().look());
    EXPECT_EQ(desktop_->count("capture 0,0,1920,1080"), 0);
    for (const std::string& entry : desktop_->journal)
        EXPECT_NE(entry.rfind("capture", 0), 0u) << entry;
}

TEST_F(GameSessionTest, AResizedWindowIsRescaledAndATooSmallOneRefused) {
    const auto handle = desktop_->add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
    GameSession& filter = opened();
    ASSERT_TRUE(filter.look());

    desktop_->clients[handle].rect = {0, 0, 1280, 720};
    const auto frame = filter.look();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels.size(), cv::Size(1280, 720));
    EXPECT_DOUBLE_EQ(filter.scale().x, 1280.0 / 1920);
    // Every region is cut at the size the frame was taken at.
    const Region count = filter.scale().region(RepositoryFilter::COUNT_REGION);
    EXPECT_LT(count.x2, 1280);
    EXPECT_EQ(frame->region(RepositoryFilter::COUNT_REGION).size(),
              cv::Size(count.x2 - count.x1, count.y2 - count.y1));

    desktop_->clients[handle].rect = {0, 0, 640, 360};
    EXPECT_FALSE(filter.look());
    EXPECT_TRUE(filter.window_too_small());
    desktop_->clients[handle].rect = {0, 0, 1600, 900};
    EXPECT_TRUE(filter.look());
    EXPECT_FALSE(filter.window_too_small());
    // A window tall enough whose 16:9 picture is not: 810 x 1290 holds one
    // of 810 x 456, a 700 x 1000 one only 700 x 394.
    desktop_->clients[handle].rect = {0, 0, 810, 1290};
    EXPECT_TRUE(filter.look());
    EXPECT_EQ(filter.picture().height, 456);
    desktop_->clients[handle].rect = {0, 0, 700, 1000};
    EXPECT_FALSE(filter.look());
    EXPECT_TRUE(filter.window_too_small());
    // A frame taken before keeps the scale of its own size.
    EXPECT_EQ(frame->scale, ReferenceScale::for_client(1280, 720));
    EXPECT_EQ(frame->region(RepositoryFilter::COUNT_REGION).size(),
              cv::Size(count.x2 - count.x1, count.y2 - count.y1));
}

TEST_F(GameSessionTest, FailuresGiveAbsentFramesBlackImagesAndTheirConsoleLines) {
    desktop_->add_window("NIGHTREIGN", 5, 6, 1280, 720);
    GameSession& filter = opened();

    // The capture itself fails (no X server, refused shared memory, ...).
    desktop_->capture_error = "无法连接 X 服务器";
    std::string console = console_of([&] { EXPECT_FALSE(filter.look()); });
    EXPECT_NE(console.find("[错误] 截图失败: 无法连接 X 服务器"), std::string::npos);
    const cv::Mat region = region_of(filter.look(), RepositoryFilter::SELL_REGION);
    EXPECT_EQ(region.size(), cv::Size(100, 100));
    EXPECT_EQ(cv::countNonZero(region.reshape(1)), 0);
    const auto lines = relic_affix_lines(filter.look());
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.size(), cv::Size(100, 100));
        EXPECT_EQ(cv::countNonZero(line.reshape(1)), 0);
    }
    desktop_->capture_error.clear();

    // The window closed: it is in no list, its handle no longer answers.
    desktop_->windows.clear();
    desktop_->clients.clear();
    desktop_->handles.clear();
    desktop_->journal.clear();
    console = console_of([&] { EXPECT_FALSE(filter.look()); });
    EXPECT_NE(console.find("[警告] 无法获取窗口句柄"), std::string::npos);
    EXPECT_TRUE(filter.window_lost());
    EXPECT_TRUE(desktop_->journal.empty()) << "nothing else is captured in its place";

    EXPECT_NE(console.find("[警告] 获取客户区坐标失败: 无效的窗口句柄"), std::string::npos);

    // The window list itself fails.
    desktop_->list_error = "EnumWindows 失败";
    console = console_of([&] { filter.open(); });
    EXPECT_NE(console.find("[警告] 查找游戏窗口失败: EnumWindows 失败"), std::string::npos);
    EXPECT_FALSE(filter.window());
    EXPECT_EQ(filter.scale().x, 1.0);
}

TEST_F(GameSessionTest, MinimisedWindowHasNoClientAreaAndNothingToCapture) {
    // What a minimised window reports: an empty client area and outer rectangle.
    const auto handle = desktop_->add_window("NIGHTREIGN", 0, 0, 1920, 1080);
    desktop_->clients[handle].rect = {0, 0, 0, 0};
    desktop_->windows[0].rect = {0, 0, 0, 0};
    std::string console = console_of([&] { opened(); });
    EXPECT_NE(console.find("[警告] 获取客户区坐标失败: 客户区大小为零 (0x0)"), std::string::npos);
    EXPECT_EQ(session().scale().x, 1.0) << "no division by an empty area";
    console = console_of([&] { EXPECT_FALSE(session().look()); });
    EXPECT_NE(console.find("[错误] 截图失败"), std::string::npos);
    EXPECT_EQ(relic_affix_lines(session().look())[0].size(), cv::Size(100, 100));
}

TEST_F(GameSessionTest, DebugImagesGoToTheWorkingDirectoryWithATimeStampedName) {
    desktop_->add_window("NIGHTREIGN", 0, 0, 1920, 1080);
    RepositoryFilter filter(session(), desktop_.context(), ScreenTextReader());
    ASSERT_TRUE(std::filesystem::is_directory(work_dir() / "debug_ocr"));
    const std::string console =
        console_of([&] { filter._save_debug_image(cv::Mat(4, 4, CV_8UC3), "ritual_region"); });
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work_dir() / "debug_ocr")) {
        names.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(QRegularExpression("^ritual_region_\\d{8}_\\d{6}_\\d{3}\\.png$")
                    .match(QString::fromStdString(names[0]))
                    .hasMatch())
        << names[0];
    EXPECT_NE(console.find("  [调试] 保存图像: "), std::string::npos);

    // An empty crop (region outside the frame) is reported, not written.
    EXPECT_NE(console_of([&] {
                  filter._save_debug_image(cv::Mat(), "count_region");
              }).find("[警告] 图像为空"),
              std::string::npos);
}

TEST_F(GameSessionTest, WarnsAtStartWhenTheDebugFolderHasGrownLarge) {
    std::filesystem::create_directories(work_dir() / "debug_ocr");
    for (int i = 0; i <= 5000; ++i) {
        std::ofstream(work_dir() / "debug_ocr" / (std::to_string(i).append(".png")));
    }
    const std::string console = console_of(
        [&] { RepositoryFilter filter(session(), desktop_.context(), ScreenTextReader()); });
    EXPECT_NE(console.find("已有 5001 个文件"), std::string::npos) << console;
}

TEST_F(GameSessionTest, AfterAPauseThePointerIsPutBackBeforeTheKey) {
    const auto game = desktop_->add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
    const auto other = desktop_->add_window("聊天", 0, 0, 400, 300);
    desktop_->active_window = game;
    ASSERT_TRUE(opened().move_pointer({145, 890}));  // on the goods
    desktop_->active_window = other;
    int waits = 0;
    desktop_->on_wait = [&] {
        if (++waits == 3) {  // the player moved the pointer and came back
            desktop_->pointer_x = 10;
            desktop_->pointer_y = 10;
            desktop_->active_window = game;
        }
    };
    desktop_->journal.clear();
    EXPECT_EQ(session().press_key("f"), KeySend::SENT);
    const auto inputs = desktop_->inputs();
    ASSERT_GE(inputs.size(), 2u);
    EXPECT_EQ(inputs.back(), "key f");
    const auto move = std::find(inputs.begin(), inputs.end(), "move 145,890");
    ASSERT_NE(move, inputs.end()) << "the pointer goes back to where the run left it";
    EXPECT_LT(move - inputs.begin(), long(inputs.size()) - 1);
    EXPECT_EQ(desktop_->count("key f"), 1);
}

TEST_F(GameSessionTest, KeySendsTellWhatBecameOfTheKey) {
    const auto game = desktop_->add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
    const auto other = desktop_->add_window("聊天", 0, 0, 400, 300);
    RunContext& run = desktop_.context();
    run.begin();
    opened();
    // Stopped while the game is in the background: nothing goes out.
    desktop_->active_window = other;
    desktop_->on_wait = [&] { run.request_stop(); };
    EXPECT_EQ(session().press_key("f"), KeySend::NOT_SENT);
    EXPECT_EQ(desktop_->count("key f"), 0);

    // The focus moved while the key went out: the caller must look again.
    run.arm();
    run.begin();
    desktop_->on_wait = nullptr;
    desktop_->active_window = game;
    desktop_->on_key = [&](const std::string&) { desktop_->active_window = other; };
    EXPECT_EQ(session().press_key("2"), KeySend::FOCUS_MOVED);

    // The game window closed while in the background: the run fails
    // instead of waiting for ever.
    desktop_->on_key = nullptr;
    desktop_->clients.clear();
    EXPECT_EQ(session().press_key("right"), KeySend::NOT_SENT);
    EXPECT_TRUE(run.has_failed());
    EXPECT_EQ(run.outcome().reason, "游戏窗口已关闭");
    EXPECT_TRUE(session().window_lost());
}

}  // namespace
}  // namespace tessera
