#include "platform/capture_choice.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/capture_geometry.h"
#include "platform/desktop.h"

namespace tessera::platform {
namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 180;

ScreenImage filled(int width, int height, std::uint8_t value) {
    return {width, height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, value)};
}

void put(ScreenImage& image, int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    std::uint8_t* p = &image.bgrx[(static_cast<std::size_t>(y) * image.width + x) * 4];
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

// A dark menu: a few lines of bright text over a dark background.
ScreenImage menu() {
    ScreenImage image = filled(WIDTH, HEIGHT, 20);
    for (int line = 0; line < 4; ++line) {
        for (int y = 30 + line * 30; y < 40 + line * 30; ++y) {
            for (int x = 40; x < 280; x += 2)
                put(image, x, y, 230, 230, 230);
        }
    }
    return image;
}

bool blank(const ScreenImage& image) {
    return is_blank_picture(image.bgrx.data(), image.width, image.height,
                            static_cast<std::size_t>(image.width) * 4, 4);
}

TEST(CapturePicture, BlankIsNearlyOneColourWhateverTheColour) {
    ScreenImage noisy_black = filled(WIDTH, HEIGHT, 0);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x)
            put(noisy_black, x, y, (x * 7 + y) % 9, (x + y * 3) % 9, 0);
    }
    ScreenImage cursor_only = filled(WIDTH, HEIGHT, 0);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x)
            put(cursor_only, 100 + x, 100 + y, 255, 255, 255);
    }
    ScreenImage gradient = filled(WIDTH, HEIGHT, 0);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x)
            put(gradient, x, y, 0, 0, static_cast<std::uint8_t>(x * 255 / WIDTH));
    }
    const struct {
        const char* name;
        ScreenImage image;
        bool blank;
    } cases[] = {
        {"black", filled(WIDTH, HEIGHT, 0), true},
        {"white", filled(WIDTH, HEIGHT, 255), true},
        {"black with sensor noise", noisy_black, true},
        {"black with a lone cursor", cursor_only, true},
        {"a dark menu with text", menu(), false},
        {"a gradient", gradient, false},
        {"nothing at all", ScreenImage{}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blank(c.image), c.blank) << c.name;
}

TEST(CaptureMethodNames, RoundTripThroughTheSettingsWord) {
    for (const CaptureMethod method : CAPTURE_METHODS)
        EXPECT_EQ(capture_method_from_key(capture_method_key(method)), method);
    EXPECT_EQ(capture_method_from_key("bitblt"), std::nullopt);
    EXPECT_EQ(capture_method_name(CaptureMethod::DesktopDuplication), "桌面复制");
}

// What each method gives on the game window, as a back end reports it.
struct FakeMethods {
    std::map<CaptureMethod, Result<ScreenImage>> results;
    std::vector<CaptureMethod> tried;

    CaptureChoice choose(CaptureMethod wanted) {
        return choose_capture_method(wanted, WIDTH, HEIGHT, [this](CaptureMethod method) {
            tried.push_back(method);
            const auto it = results.find(method);
            return it != results.end() ? it->second : Result<ScreenImage>::fail("未准备此方式");
        });
    }
};

TEST(CaptureChoice, AutoKeepsTheFirstMethodThatReadsTheWindowAndSaysWhyOthersWereNot) {
    // As under Wine: neither WGC nor Desktop Duplication exists there.
    FakeMethods wine;
    wine.results.emplace(CaptureMethod::Wgc, Result<ScreenImage>::fail("系统报告不支持"));
    wine.results.emplace(CaptureMethod::DesktopDuplication,
                         Result<ScreenImage>::fail("DuplicateOutput 失败 (0x887A0004)"));
    wine.results.emplace(CaptureMethod::Gdi, Result<ScreenImage>::ok(menu()));
    const CaptureChoice choice = wine.choose(CaptureMethod::Auto);
    EXPECT_EQ(choice.method, "GDI");
    EXPECT_EQ(choice.passed_over,
              (std::vector<std::string>{"WGC: 系统报告不支持",
                                        "桌面复制: DuplicateOutput 失败 (0x887A0004)"}));
    EXPECT_EQ(wine.tried,
              (std::vector<CaptureMethod>{CaptureMethod::Wgc, CaptureMethod::DesktopDuplication,
                                          CaptureMethod::Gdi}));
    EXPECT_EQ(choice.width, WIDTH);
    EXPECT_EQ(choice.bgrx, menu().bgrx);

    // A frame is not enough: it must be of the client area's size and show
    // something. A flip-model game gives GDI black.
    FakeMethods dx12;
    dx12.results.emplace(CaptureMethod::Wgc,
                         Result<ScreenImage>::ok(filled(WIDTH + 16, HEIGHT, 40)));
    dx12.results.emplace(CaptureMethod::DesktopDuplication,
                         Result<ScreenImage>::ok(filled(WIDTH, HEIGHT, 0)));
    dx12.results.emplace(CaptureMethod::Gdi, Result<ScreenImage>::ok(filled(WIDTH, HEIGHT, 250)));
    dx12.results.emplace(CaptureMethod::PrintWindow, Result<ScreenImage>::ok(menu()));
    const CaptureChoice last = dx12.choose(CaptureMethod::Auto);
    EXPECT_EQ(last.method, "PrintWindow");
    EXPECT_EQ(last.passed_over,
              (std::vector<std::string>{"WGC: 截图大小 336x180 与客户区 320x180 不符",
                                        "桌面复制: 截图全黑", "GDI: 截图为单一颜色"}));
}

TEST(CaptureChoice, AForcedMethodIsTheOnlyOneTriedAndItsFailureKeepsItsFrame) {
    FakeMethods forced;
    forced.results.emplace(CaptureMethod::Wgc, Result<ScreenImage>::fail("系统报告不支持"));
    forced.results.emplace(CaptureMethod::Gdi, Result<ScreenImage>::ok(menu()));
    const CaptureChoice wgc = forced.choose(CaptureMethod::Wgc);
    EXPECT_EQ(wgc.method, "");
    EXPECT_EQ(wgc.passed_over, (std::vector<std::string>{"WGC: 系统报告不支持"}));
    EXPECT_EQ(forced.tried, (std::vector<CaptureMethod>{CaptureMethod::Wgc}));
    EXPECT_TRUE(wgc.bgrx.empty()) << "no frame came";

    FakeMethods black;
    black.results.emplace(CaptureMethod::Gdi, Result<ScreenImage>::ok(filled(WIDTH, HEIGHT, 0)));
    const CaptureChoice gdi = black.choose(CaptureMethod::Gdi);
    EXPECT_EQ(gdi.method, "");
    EXPECT_EQ(gdi.passed_over, (std::vector<std::string>{"GDI: 截图全黑"}));
    EXPECT_EQ(gdi.bgrx.size(), std::size_t(WIDTH) * HEIGHT * 4) << "kept for the failure picture";
}

// At 125 % and 150 % a per-monitor aware process measures the window, its
// client area and every captured surface in the same physical pixels: the
// client area is found in a surface by the offset of the two origins alone.
TEST(CaptureGeometry, TheClientAreaIsCutFromTheSurfaceAtEveryScaling) {
    const struct {
        const char* name;
        ScreenPoint surface;  // the WGC frame's or the monitor's top-left on the screen
        ScreenPoint client;   // the client origin on the screen
        ScreenRect rect;      // asked for, in client coordinates
        ScreenRect expected;  // in surface pixels
    } cases[] = {
        // A window at logical (100, 80) with a 31-pixel caption and 1-pixel
        // visible border, its frame read by WGC.
        {"WGC frame at 125 %", {125, 100}, {126, 139}, {0, 0, 2400, 1350}, {1, 39, 2400, 1350}},
        {"WGC frame at 150 %", {150, 120}, {152, 167}, {10, 20, 30, 40}, {12, 67, 30, 40}},
        // The second monitor right of a 2560-wide first one, duplicated whole.
        {"monitor at 150 %", {2560, 0}, {2860, 225}, {0, 0, 2880, 1620}, {300, 225, 2880, 1620}},
    };
    for (const auto& c : cases) {
        const ScreenRect got = client_rect_in_surface(c.surface, c.client, c.rect);
        EXPECT_EQ(std::tie(got.left, got.top, got.width, got.height),
                  std::tie(c.expected.left, c.expected.top, c.expected.width, c.expected.height))
            << c.name;
    }
}

TEST(CaptureGeometry, CutsExactlyTheRectangleAndBlacksWhatLiesOutside) {
    ScreenImage surface = filled(40, 30, 0);
    put(surface, 12, 7, 1, 2, 3);
    put(surface, 39, 29, 9, 9, 9);
    const ScreenImage inside = cut_surface(surface.bgrx.data(), 40, 30, 40 * 4, {12, 7, 5, 4});
    ASSERT_EQ(inside.width, 5);
    ASSERT_EQ(inside.bgrx.size(), 5u * 4 * 4);
    EXPECT_EQ(inside.bgrx[0] + 10 * inside.bgrx[1] + 100 * inside.bgrx[2], 321);

    // Past the bottom-right corner: one surface pixel, the rest black.
    const ScreenImage over = cut_surface(surface.bgrx.data(), 40, 30, 40 * 4, {39, 29, 3, 2});
    ASSERT_EQ(over.bgrx.size(), 3u * 2 * 4);
    EXPECT_EQ(over.bgrx[0], 9);
    EXPECT_EQ(std::count(over.bgrx.begin(), over.bgrx.end(), 0), 3 * 2 * 4 - 3);
    // Rows further apart than the width (a texture's row pitch).
    std::vector<std::uint8_t> padded(64 * 30, 0);
    padded[7 * 64 + 12 * 4] = 5;
    EXPECT_EQ(cut_surface(padded.data(), 12 + 1, 30, 64, {12, 7, 1, 1}).bgrx[0], 5);
}

}  // namespace
}  // namespace tessera::platform
