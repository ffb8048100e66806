#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// How a back end reads the game window, and how one is chosen at a run's
// start: the methods are tried in order on the window and the first whose
// frame has the client area's size and shows something is kept. Plain types,
// so that the Win32 back end and the tests share the one rule.
namespace tessera::platform {

struct ScreenImage;

enum class CaptureMethod {
    Auto,                // the first that works, in the order below
    Wgc,                 // Windows.Graphics.Capture
    DesktopDuplication,  // DXGI Desktop Duplication of the monitor showing the window
    Gdi,                 // BitBlt of the screen where the client area lies
    PrintWindow,         // PrintWindow with PW_RENDERFULLCONTENT
};

// In the order 自动 tries them after Auto itself; also the settings page's order.
inline constexpr std::array<CaptureMethod, 5> CAPTURE_METHODS = {
    CaptureMethod::Auto, CaptureMethod::Wgc, CaptureMethod::DesktopDuplication, CaptureMethod::Gdi,
    CaptureMethod::PrintWindow};

// The player's name of a method: "自动", "WGC", "桌面复制", "GDI", "PrintWindow".
std::string_view capture_method_name(CaptureMethod method);
// The settings file's word for it: "auto", "wgc", "desktop_duplication",
// "gdi", "print_window"; and back, absent for any other word.
std::string_view capture_method_key(CaptureMethod method);
std::optional<CaptureMethod> capture_method_from_key(std::string_view key);

// What a run's start learnt about reading the window.
struct CaptureChoice {
    // The method kept, by its player's name; empty when none gave a frame
    // that can be used.
    std::string method;
    // One line per method passed over: "WGC: 不支持 (...)".
    std::vector<std::string> passed_over;
    // The frame of the method kept, or of the last one tried (for the
    // failure picture); empty when none gave a frame at all.
    std::vector<std::uint8_t> bgrx;
    int width = 0;
    int height = 0;
    // The back end has one way of reading windows: nothing was tried.
    bool only_way = false;
};

// A picture that is nearly one colour throughout: what a capture that cannot
// read the window returns (black from BitBlt of a flip-model game, or a
// blank PrintWindow). Pixels of `pixel_bytes` bytes, B, G, R first, rows
// `stride` bytes apart.
bool is_blank_picture(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                      int pixel_bytes);
// Its mean brightness, 0 to 255.
double mean_brightness(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                       int pixel_bytes);
// Below this mean a blank picture is "全黑" rather than "单一颜色".
inline constexpr double DARK_MEAN = 32.0;

// Tries `wanted` (or, for Auto, every method in order) through `grab`, which
// reads the whole client area of `width` x `height` with one method, and
// keeps the first frame of that size that is not blank.
CaptureChoice choose_capture_method(CaptureMethod wanted, int width, int height,
                                    const std::function<Result<ScreenImage>(CaptureMethod)>& grab);

}  // namespace tessera::platform
