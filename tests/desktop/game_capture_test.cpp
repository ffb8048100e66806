#include <gtest/gtest.h>

#include <QRegularExpression>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "capture_fixture.h"
#include "core/automation/game_window_locator.h"
#include "core/automation/repository_filter.h"

namespace tessera {
namespace {

using test::CaptureTest;

class GameCaptureTest : public CaptureTest {};

TEST_F(GameCaptureTest, ScalesTheReferenceLayoutPerAxisToTheClientArea) {
    const struct {
        int width, height;
        std::string factor_x, factor_y;
        Region count_region;
        Point first_relic;
        Region first_line;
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
        {1920,
         1200,
         "1.0000",
         "1.1111",
         {1620, 811, 1675, 844},
         {975, 283},
         {1107, 900, 1700, 925}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        desktop_->windows.clear();
        desktop_->add_window("ELDEN RING NIGHTREIGN", 40, 30, c.width, c.height);
        std::optional<GameWindowCapture> filter;
        const std::string console = console_of([&] { filter.emplace(desktop_.context()); });
        EXPECT_EQ(filter->scale_x(), double(c.width) / 1920);
        EXPECT_EQ(filter->scale_y(), double(c.height) / 1080);
        EXPECT_EQ(filter->_scale_region(RepositoryFilter::COUNT_REGION), c.count_region);
        EXPECT_EQ(filter->_scale_point(RepositoryFilter::FIRST_RELIC_POS), c.first_relic);
        EXPECT_EQ(filter->_scale_region({1107, 810, 1700, 833}), c.first_line);

        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string rule(60, '=');
        const std::string block = rule + "\n[分辨率缩放信息]\n  基准分辨率: 1920x1080\n" +
                                  "  检测到的游戏窗口客户区分辨率: " + size + "\n" +
                                  "  缩放因子 X: " + c.factor_x + " (" + std::to_string(c.width) +
                                  "/1920)\n" + "  缩放因子 Y: " + c.factor_y + " (" +
                                  std::to_string(c.height) + "/1080)\n" + rule + "\n";
        EXPECT_NE(console.find(block), std::string::npos) << console;
        EXPECT_NE(console.find("[调试] 客户区屏幕坐标: left=40, top=30, width=" +
                               std::to_string(c.width) + ", height=" + std::to_string(c.height)),
                  std::string::npos);
    }
}

// The game's own program wins over any title; a browser or other known
// program is never taken for the game, whatever its title says.
TEST_F(GameCaptureTest, ChoosesByTheGamesProgramBeforeAnyTitle) {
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
TEST_F(GameCaptureTest, PrefersTheGamesExactTitleThenTheTopmostWindowNamingIt) {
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
        GameWindowCapture filter(desktop_.context());
        if (c.expected.empty()) {
            EXPECT_FALSE(filter.game_window());
            continue;
        }
        ASSERT_TRUE(filter.game_window());
        EXPECT_EQ(filter.game_window()->title, c.expected);
    }
}

TEST_F(GameCaptureTest, CapturesTheClientAreaAsBgrAndCutsRegionsFromIt) {
    desktop_->add_window("NIGHTREIGN", 100, 50, 1920, 1080);
    desktop_->paint = [](cv::Mat& screen) {
        screen(cv::Rect(100, 50, 1920, 1080)).setTo(cv::Scalar(10, 20, 30));
        // Reference point (130, 30) of the ritual title, in screen pixels.
        screen.at<cv::Vec3b>(50 + 30, 100 + 130) = cv::Vec3b(255, 0, 0);
    };
    desktop_->screen_width = 2200;
    desktop_->screen_height = 1200;
    GameWindowCapture filter(desktop_.context());

    const auto frame = filter._capture_game_window();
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

// Nothing but the game's own client area is ever read: not the desktop, not
// the screen under a window whose client area is unknown.
TEST_F(GameCaptureTest, WithoutGameWindowNothingIsCaptured) {
    desktop_->add_window("Steam", 0, 0, 800, 600);
    std::optional<GameWindowCapture> filter;
    const std::string console = console_of([&] { filter.emplace(desktop_.context()); });
    EXPECT_NE(console.find("[警告] 无法获取窗口客户区信息，使用默认分辨率 1920x1080"),
              std::string::npos);
    EXPECT_EQ(filter->scale_x(), 1.0);
    EXPECT_FALSE(filter->_capture_game_window());
    EXPECT_EQ(desktop_->count("capture 0,0,1920,1080"), 0);
    for (const std::string& entry : desktop_->journal)
        EXPECT_NE(entry.rfind("capture", 0), 0u) << entry;
}

TEST_F(GameCaptureTest, AResizedWindowIsRescaledAndATooSmallOneRefused) {
    const auto handle = desktop_->add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
    GameWindowCapture filter(desktop_.context());
    ASSERT_TRUE(filter._capture_game_window());

    desktop_->clients[handle].rect = {0, 0, 1280, 720};
    const auto frame = filter._capture_game_window();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels.size(), cv::Size(1280, 720));
    EXPECT_DOUBLE_EQ(filter.scale_x(), 1280.0 / 1920);
    // Every region is cut at the size the frame was taken at.
    const Region count = filter._scale_region(RepositoryFilter::COUNT_REGION);
    EXPECT_LT(count.x2, 1280);
    EXPECT_EQ(frame->region(RepositoryFilter::COUNT_REGION).size(),
              cv::Size(count.x2 - count.x1, count.y2 - count.y1));

    desktop_->clients[handle].rect = {0, 0, 640, 360};
    EXPECT_FALSE(filter._capture_game_window());
    EXPECT_TRUE(filter.window_too_small());
    desktop_->clients[handle].rect = {0, 0, 1600, 900};
    EXPECT_TRUE(filter._capture_game_window());
    EXPECT_FALSE(filter.window_too_small());
    // A frame taken before keeps the scale of its own size.
    EXPECT_EQ(frame->scale, ReferenceScale::for_client(1280, 720));
    EXPECT_EQ(frame->region(RepositoryFilter::COUNT_REGION).size(),
              cv::Size(count.x2 - count.x1, count.y2 - count.y1));
}

TEST_F(GameCaptureTest, FailuresGiveAbsentFramesBlackImagesAndTheirConsoleLines) {
    desktop_->add_window("NIGHTREIGN", 5, 6, 1280, 720);
    GameWindowCapture filter(desktop_.context());

    // The capture itself fails (no X server, refused shared memory, ...).
    desktop_->capture_error = "无法连接 X 服务器";
    std::string console = console_of([&] { EXPECT_FALSE(filter._capture_game_window()); });
    EXPECT_NE(console.find("[错误] 截图失败: 无法连接 X 服务器"), std::string::npos);
    const cv::Mat region = region_of(filter._capture_game_window(), RepositoryFilter::SELL_REGION);
    EXPECT_EQ(region.size(), cv::Size(100, 100));
    EXPECT_EQ(cv::countNonZero(region.reshape(1)), 0);
    const auto lines = relic_affix_lines(filter._capture_game_window());
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.size(), cv::Size(100, 100));
        EXPECT_EQ(cv::countNonZero(line.reshape(1)), 0);
    }
    desktop_->capture_error.clear();

    // The window closed: its handle no longer answers, nor does its title.
    desktop_->clients.clear();
    desktop_->handles.clear();
    desktop_->journal.clear();
    console = console_of([&] { EXPECT_FALSE(filter._capture_game_window()); });
    EXPECT_NE(console.find("[警告] 无法获取窗口句柄"), std::string::npos);
    EXPECT_TRUE(filter.window_lost());
    EXPECT_TRUE(desktop_->journal.empty()) << "nothing else is captured in its place";

    // GetClientRect fails.
    desktop_->handles["NIGHTREIGN"] = 999;
    console = console_of([&] { filter._get_client_rect_screen_coords(); });
    EXPECT_NE(console.find("[警告] 获取客户区坐标失败: 无效的窗口句柄"), std::string::npos);

    // The window list itself fails.
    desktop_->list_error = "EnumWindows 失败";
    console = console_of([&] { filter.refresh_window_info(); });
    EXPECT_NE(console.find("[警告] 查找游戏窗口失败: EnumWindows 失败"), std::string::npos);
    EXPECT_FALSE(filter.game_window());
    EXPECT_EQ(filter.scale_x(), 1.0);
}

TEST_F(GameCaptureTest, MinimisedWindowHasNoClientAreaAndNothingToCapture) {
    // What a minimised window reports: an empty client area and outer rectangle.
    const auto handle = desktop_->add_window("NIGHTREIGN", 0, 0, 1920, 1080);
    desktop_->clients[handle].rect = {0, 0, 0, 0};
    desktop_->windows[0].rect = {0, 0, 0, 0};
    std::optional<GameWindowCapture> filter;
    std::string console = console_of([&] { filter.emplace(desktop_.context()); });
    EXPECT_NE(console.find("[警告] 获取客户区坐标失败: 客户区大小为零 (0x0)"), std::string::npos);
    EXPECT_EQ(filter->scale_x(), 1.0) << "no division by an empty area";
    console = console_of([&] { EXPECT_FALSE(filter->_capture_game_window()); });
    EXPECT_NE(console.find("[错误] 截图失败"), std::string::npos);
    EXPECT_EQ(relic_affix_lines(filter->_capture_game_window())[0].size(), cv::Size(100, 100));
}

TEST_F(GameCaptureTest, DebugImagesGoToTheWorkingDirectoryWithATimeStampedName) {
    desktop_->add_window("NIGHTREIGN", 0, 0, 1920, 1080);
    RepositoryFilter filter(desktop_.context(), ScreenTextReader());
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

TEST_F(GameCaptureTest, WarnsAtStartWhenTheDebugFolderHasGrownLarge) {
    std::filesystem::create_directories(work_dir() / "debug_ocr");
    for (int i = 0; i <= 5000; ++i) {
        std::ofstream(work_dir() / "debug_ocr" / (std::to_string(i).append(".png")));
    }
    const std::string console =
        console_of([&] { RepositoryFilter filter(desktop_.context(), ScreenTextReader()); });
    EXPECT_NE(console.find("已有 5001 个文件"), std::string::npos) << console;
}

}  // namespace
}  // namespace tessera
