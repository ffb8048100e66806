#include "core/automation/game_window_capture.h"

#include <exception>

#include "core/automation/game_window_locator.h"
#include "core/run/run_context.h"
#include "core/utils/console.h"

namespace tessera {
namespace {

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

GameWindowCapture::GameWindowCapture(RunContext& run) : run_(run) {
    refresh_window_info();
}

void GameWindowCapture::refresh_window_info() {
    const std::optional<GameWindow> found = find_game_window(run_.desktop());
    game_window_ = found ? std::optional(found->info) : std::nullopt;
    if (found)
        console_line("[信息] 游戏窗口依据: " + found->rule);
    window_lost_ = false;
    window_too_small_ = false;
    run_.set_game_window(game_window_ ? game_window_->handle : 0,
                         game_window_ ? game_window_->title : std::string());
    const auto area = _get_client_rect_screen_coords();
    scaled_width_ = area ? area->width : BASE_WIDTH;
    scaled_height_ = area ? area->height : BASE_HEIGHT;
    scale_ = ReferenceScale::for_client(scaled_width_, scaled_height_);
    _log_scale(area);
}

void GameWindowCapture::_log_scale(const std::optional<platform::ScreenRect>& area) const {
    if (area) {
        console_line("[调试] 客户区屏幕坐标: left=" + std::to_string(area->left) + ", top=" +
                     std::to_string(area->top) + ", width=" + std::to_string(area->width) +
                     ", height=" + std::to_string(area->height));
    } else {
        console_line("[警告] 无法获取窗口客户区信息，使用默认分辨率 1920x1080");
    }
    const std::string rule(60, '=');
    console_line(rule);
    console_line("[分辨率缩放信息]");
    console_line("  基准分辨率: " + size_text(BASE_WIDTH, BASE_HEIGHT));
    console_line("  检测到的游戏窗口客户区分辨率: " + size_text(scaled_width_, scaled_height_));
    console_line("  缩放因子 X: " + fixed(scale_.x, 4) + " (" + std::to_string(scaled_width_) +
                 "/" + std::to_string(BASE_WIDTH) + ")");
    console_line("  缩放因子 Y: " + fixed(scale_.y, 4) + " (" + std::to_string(scaled_height_) +
                 "/" + std::to_string(BASE_HEIGHT) + ")");
    console_line(rule);
}

std::optional<platform::ScreenRect> GameWindowCapture::_get_client_rect_screen_coords() {
    const auto area = _locate_client_area();
    if (!area)
        return std::nullopt;
    return area->second;
}

std::optional<std::pair<platform::WindowHandle, platform::ScreenRect>>
GameWindowCapture::_locate_client_area() {
    if (!game_window_)
        return std::nullopt;
    auto& desktop = run_.desktop();
    auto area = client_area_of(desktop, game_window_->handle);
    if (!area) {
        const platform::WindowHandle handle = desktop.find_window(game_window_->title);
        window_lost_ = handle == 0;
        if (handle == 0) {
            console_line("[警告] 无法获取窗口句柄");
            return std::nullopt;
        }
        if (handle != game_window_->handle) {
            game_window_->handle = handle;
            run_.set_game_window(handle, game_window_->title);
            area = client_area_of(desktop, handle);
        }
    }
    if (!area)
        return std::nullopt;
    return std::pair{game_window_->handle, *area};
}

// Only the game window's own client area is ever captured: a picture of
// anything else could show what the player did not mean to share.
std::optional<Frame> GameWindowCapture::_capture_game_window() {
    try {
        if (!game_window_) {
            console_line("[错误] 截图失败: 未找到游戏窗口");
            return std::nullopt;
        }
        const auto area = _locate_client_area();
        if (!area) {
            console_line("[错误] 截图失败: 无法获取游戏窗口客户区");
            return std::nullopt;
        }
        const auto& [handle, rect] = *area;
        if (!_fit_scale_to(rect.width, rect.height))
            return std::nullopt;
        const auto image = run_.desktop().capture_window(handle, {0, 0, rect.width, rect.height});
        if (!image) {
            console_line("[错误] 截图失败: " + image.error());
            return std::nullopt;
        }
        Frame frame{to_bgr(*image), scale_, std::chrono::steady_clock::now()};
        if (frame.pixels.empty() || frame.width() != rect.width || frame.height() != rect.height) {
            console_line("[错误] 截图失败: 截图数据不完整");
            return std::nullopt;
        }
        return frame;
    } catch (const std::exception& e) {
        console_line(std::string("[错误] 截图失败: ") + e.what());
        return std::nullopt;
    }
}

// A window resized mid-run gets its factors anew, so that every frame is
// taken with the scale of its own size.
bool GameWindowCapture::_fit_scale_to(int width, int height) {
    if (width < MIN_WIDTH || height < MIN_HEIGHT) {
        if (!window_too_small_) {
            run_.log("游戏窗口过小（" + size_text(width, height) + "），请调整到至少 " +
                         size_text(MIN_WIDTH, MIN_HEIGHT),
                     "ERROR");
        }
        window_too_small_ = true;
        return false;
    }
    window_too_small_ = false;
    if (width == scaled_width_ && height == scaled_height_)
        return true;
    run_.log("游戏窗口大小已改变（" + size_text(scaled_width_, scaled_height_) + " → " +
                 size_text(width, height) + "），已按新大小缩放",
             "WARNING");
    scale_ = ReferenceScale::for_client(width, height);
    scaled_width_ = width;
    scaled_height_ = height;
    return true;
}

std::optional<Point> GameWindowCapture::_screen_offset(bool log_offset) {
    if (!game_window_)
        return std::nullopt;
    if (const auto rect = _get_client_rect_screen_coords()) {
        if (log_offset) {
            console_line("[调试] 客户区偏移: left=" + std::to_string(rect->left) +
                         ", top=" + std::to_string(rect->top));
        }
        return Point{rect->left, rect->top};
    }
    if (log_offset) {
        console_line("[调试] 窗口偏移: left=" + std::to_string(game_window_->rect.left) +
                     ", top=" + std::to_string(game_window_->rect.top));
    }
    return Point{game_window_->rect.left, game_window_->rect.top};
}

std::optional<platform::ScreenPoint> GameWindowCapture::to_screen(const Point& reference,
                                                                  bool log_offset) {
    return client_to_screen(_scale_point(reference), log_offset);
}

std::optional<platform::ScreenPoint> GameWindowCapture::client_to_screen(const Point& client,
                                                                         bool log_offset) {
    const auto offset = _screen_offset(log_offset);
    if (!offset)
        return std::nullopt;
    return platform::ScreenPoint{client.x + offset->x, client.y + offset->y};
}

}  // namespace tessera
