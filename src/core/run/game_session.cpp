#include "core/run/game_session.h"

#include <algorithm>
#include <exception>

#include "core/automation/game_window_locator.h"
#include "core/run/run_context.h"
#include "core/utils/console.h"

namespace tessera {
namespace {

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

bool same_size(const platform::ScreenRect& a, const platform::ScreenRect& b) {
    return a.width == b.width && a.height == b.height;
}

}  // namespace

GameSession::GameSession(RunContext& run) : run_(run) {}

bool GameSession::open() {
    const std::optional<GameWindow> found = find_game_window(run_.desktop());
    window_ = found ? std::optional(found->info) : std::nullopt;
    if (found)
        console_line("[信息] 游戏窗口依据: " + found->rule);
    window_lost_ = false;
    window_too_small_ = false;
    pointer_.reset();
    placement_.reset();
    const std::optional<Placement> placement = _place();
    picture_ = placement ? placement->picture : platform::ScreenRect{0, 0, BASE_WIDTH, BASE_HEIGHT};
    scale_ = ReferenceScale::for_client(picture_.width, picture_.height);
    _log_scale(placement);
    if (window_)
        capture_.start(run_, window_->handle);
    return is_open();
}

void GameSession::_log_scale(const std::optional<Placement>& placement) const {
    if (!window_)
        return;
    if (!placement) {
        console_line("[警告] 无法获取窗口客户区信息，使用默认分辨率 1920x1080");
        return;
    }
    const platform::ScreenRect& area = placement->client;
    console_line("[调试] 客户区屏幕坐标: left=" + std::to_string(area.left) +
                 ", top=" + std::to_string(area.top) + ", width=" + std::to_string(area.width) +
                 ", height=" + std::to_string(area.height));
    const std::string rule(60, '=');
    console_line(rule);
    console_line("[分辨率缩放信息]");
    console_line("  基准分辨率: " + size_text(BASE_WIDTH, BASE_HEIGHT));
    console_line("  检测到的游戏窗口客户区分辨率: " + size_text(area.width, area.height));
    if (!same_size(picture_, area)) {
        console_line("  游戏画面 (16:9): " + size_text(picture_.width, picture_.height) +
                     " 位于 (" + std::to_string(picture_.left) + ", " +
                     std::to_string(picture_.top) + ")");
    }
    console_line("  缩放因子 X: " + fixed(scale_.x, 4) + " (" + std::to_string(picture_.width) +
                 "/" + std::to_string(BASE_WIDTH) + ")");
    console_line("  缩放因子 Y: " + fixed(scale_.y, 4) + " (" + std::to_string(picture_.height) +
                 "/" + std::to_string(BASE_HEIGHT) + ")");
    console_line(rule);
}

std::optional<GameSession::Placement> GameSession::_place() {
    if (!window_)
        return std::nullopt;
    // Asked first, so that a change from now on is told next time.
    const bool changed = run_.desktop().window_may_have_changed(window_->handle);
    if (!placement_ || changed)
        placement_ = _ask_placement();
    return placement_;
}

std::optional<GameSession::Placement> GameSession::_ask_placement() {
    auto& desktop = run_.desktop();
    auto area = client_area_of(desktop, window_->handle);
    if (!area) {
        // The game may have made its window anew; a window of another
        // program is never taken in its place.
        const std::optional<GameWindow> found = find_game_window(desktop);
        window_lost_ = !found;
        if (!found) {
            console_line("[警告] 无法获取窗口句柄");
            return std::nullopt;
        }
        if (found->info.handle != window_->handle) {
            console_line("[信息] 游戏窗口已重新创建，依据: " + found->rule);
            window_ = found->info;
            area = client_area_of(desktop, window_->handle);
        }
    }
    if (!area)
        return std::nullopt;
    return Placement{*area, game_picture(area->width, area->height)};
}

std::optional<Frame> GameSession::look() {
    try {
        if (!window_) {
            console_line("[错误] 截图失败: 未找到游戏窗口");
            return std::nullopt;
        }
        const auto placement = _place();
        if (!placement) {
            console_line("[错误] 截图失败: 无法获取游戏窗口客户区");
            return std::nullopt;
        }
        if (!_fit_scale_to(placement->picture))
            return std::nullopt;
        Frame frame{_read(picture_, true), scale_, std::chrono::steady_clock::now()};
        if (frame.pixels.empty())
            return std::nullopt;
        if (frame.width() != picture_.width || frame.height() != picture_.height) {
            console_line("[错误] 截图失败: 截图数据不完整");
            return std::nullopt;
        }
        if (!capture_.check(run_, frame))
            return std::nullopt;
        return frame;
    } catch (const std::exception& e) {
        console_line(std::string("[错误] 截图失败: ") + e.what());
        return std::nullopt;
    }
}

std::optional<std::vector<cv::Mat>> GameSession::glance(const std::vector<Region>& references) {
    try {
        const auto placement = _place();
        if (!placement || !same_size(placement->picture, picture_))
            return std::nullopt;
        std::vector<cv::Mat> regions;
        for (const Region& reference : references) {
            const Region r = scale_.region(reference);
            const int x1 = std::clamp(r.x1, 0, picture_.width);
            const int y1 = std::clamp(r.y1, 0, picture_.height);
            const int x2 = std::clamp(r.x2, 0, picture_.width);
            const int y2 = std::clamp(r.y2, 0, picture_.height);
            if (x2 <= x1 || y2 <= y1) {
                regions.emplace_back();
                continue;
            }
            cv::Mat pixels =
                _read({picture_.left + x1, picture_.top + y1, x2 - x1, y2 - y1}, false);
            if (pixels.cols != x2 - x1 || pixels.rows != y2 - y1)
                return std::nullopt;
            regions.push_back(std::move(pixels));
        }
        return regions;
    } catch (const std::exception&) {
        return std::nullopt;  // the look that follows says what failed
    }
}

cv::Mat GameSession::_read(const platform::ScreenRect& rect, bool say) {
    cv::Mat pixels;
    const auto read = run_.desktop().read_window(
        window_->handle, rect, [&](const platform::PixelRows& rows) { pixels = to_bgr(rows); });
    if (!read) {
        // The window may be gone or changed: its place is asked for again.
        placement_.reset();
        if (say)
            console_line("[错误] 截图失败: " + read.error());
        return {};
    }
    if (pixels.empty() && say)
        console_line("[错误] 截图失败: 截图数据不完整");
    return pixels;
}

// A window resized mid-run gets its factors anew, so that every frame is
// read with the scale of its own size.
bool GameSession::_fit_scale_to(const platform::ScreenRect& picture) {
    if (picture.width < MIN_WIDTH || picture.height < MIN_HEIGHT) {
        if (!window_too_small_) {
            const bool letterboxed = picture.left > 0 || picture.top > 0;
            run_.log(std::string(letterboxed ? "游戏画面" : "游戏窗口") + "过小（" +
                         size_text(picture.width, picture.height) + "），请调整窗口到至少 " +
                         size_text(MIN_WIDTH, MIN_HEIGHT) + (letterboxed ? " 的 16:9 画面" : ""),
                     LogLevel::Error);
        }
        window_too_small_ = true;
        return false;
    }
    window_too_small_ = false;
    if (same_size(picture, picture_)) {
        picture_ = picture;
        return true;
    }
    run_.log("游戏窗口大小已改变（" + size_text(picture_.width, picture_.height) + " → " +
                 size_text(picture.width, picture.height) + "），已按新大小缩放",
             LogLevel::Warning);
    picture_ = picture;
    scale_ = ReferenceScale::for_client(picture.width, picture.height);
    return true;
}

bool GameSession::end_run_if_gone(const std::string& run_name) {
    if (!window_lost_ && !window_too_small_)
        return false;
    const std::string reason = window_lost_ ? "游戏窗口已关闭" : "游戏窗口过小";
    run_.log(reason + "，停止" + run_name, LogLevel::Error);
    run_.fail(reason);
    return true;
}

std::optional<platform::ScreenPoint> GameSession::to_screen(const Point& reference) {
    const auto placement = _place();
    if (!placement)
        return std::nullopt;
    const Point in_picture = scale_.point(reference);
    return platform::ScreenPoint{placement->client.left + placement->picture.left + in_picture.x,
                                 placement->client.top + placement->picture.top + in_picture.y};
}

bool GameSession::_await_game_focus() {
    auto& desktop = run_.desktop();
    bool paused = false;
    for (;;) {
        if (!window_) {
            run_.log("未找到游戏窗口，不发送按键", LogLevel::Error);
            run_.fail("未找到游戏窗口");
            return false;
        }
        if (desktop.is_window_active(window_->handle)) {
            if (paused) {
                run_.log("游戏窗口已回到前台，继续发送按键", LogLevel::Info);
                run_.report_pause(false);
                // The player may have used the pointer meanwhile; the game
                // reads it on the next key.
                if (pointer_) {
                    desktop.move_pointer(pointer_->x, pointer_->y);
                    desktop.wait(RunContext::WAIT_STEP);
                }
            }
            return true;
        }
        // Only while the game is in the background is the window asked
        // after: a closed game never gets the keyboard back.
        if (!desktop.get_client_rect(window_->handle)) {
            window_lost_ = true;
            run_.log("游戏窗口已关闭，停止发送按键", LogLevel::Error);
            run_.fail("游戏窗口已关闭");
            return false;
        }
        if (!paused) {
            run_.log("游戏窗口不在前台，已暂停发送按键", LogLevel::Warning);
            paused = true;
            run_.report_pause(true);
        }
        if (!run_.wait(RunContext::WAIT_STEP)) {
            return false;
        }
    }
}

// X11 has no "press only if focused": the check right before and the look
// right after narrow the window in which a key can reach another program to
// the send itself, and tell the caller when it may have.
template <typename Send>
KeySend GameSession::_send(Send send) {
    if (!_await_game_focus()) {
        return KeySend::NOT_SENT;
    }
    if (!send()) {
        return KeySend::NOT_SENT;
    }
    capture_.input_sent();
    if (!run_.desktop().is_window_active(window_->handle)) {
        console_line("[警告] 按键发送时游戏窗口失去焦点");
        return KeySend::FOCUS_MOVED;
    }
    return KeySend::SENT;
}

KeySend GameSession::press_key(const std::string& key) {
    return _send([&] { return run_.desktop().press_key(key); });
}

bool GameSession::move_pointer(const Point& reference) {
    const auto screen = to_screen(reference);
    if (!screen) {
        console_line("[错误] 无法移动鼠标: 无法获取游戏窗口位置");
        return false;
    }
    pointer_ = *screen;
    run_.desktop().move_pointer(screen->x, screen->y);
    return true;
}

KeySend GameSession::click(const Point& reference) {
    if (!move_pointer(reference))
        return KeySend::NOT_SENT;
    run_.wait(0.1);
    return _send([&] { return run_.desktop().left_click(); });
}

}  // namespace tessera
