#include "core/automation/game_window_capture.h"

#include <QString>
#include <exception>

#include "core/automation/failed_check_picture.h"
#include "core/automation/frame.h"
#include "core/run/run_context.h"
#include "core/utils/console.h"

namespace tessera {
namespace {

constexpr char GAME_TITLE[] = "ELDEN RING NIGHTREIGN";

// 2: the game's own title; 1: a title that only mentions the game (a browser
// tab, a guide); 0: anything else.
int title_rank(const std::string& title) {
    const QString upper = QString::fromStdString(title).trimmed().toUpper();
    if (upper == QLatin1String(GAME_TITLE))
        return 2;
    return upper.contains(QStringLiteral("NIGHTREIGN")) ? 1 : 0;
}

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

GameWindowCapture::GameWindowCapture(RunContext& run) : run_(run) {
    refresh_window_info();
}

void GameWindowCapture::refresh_window_info() {
    game_window_ = _find_game_window();
    window_lost_ = false;
    window_too_small_ = false;
    run_.set_game_window(game_window_ ? game_window_->handle : 0,
                         game_window_ ? game_window_->title : std::string());
    const auto [sx, sy] = _calculate_scale_factors();
    scale_x_ = sx;
    scale_y_ = sy;
}

// The list comes topmost first: of two equally good titles the upper window wins.
std::optional<platform::WindowInfo> GameWindowCapture::_find_game_window() {
    const auto windows = run_.desktop().list_windows();
    if (!windows) {
        console_line("[警告] 查找游戏窗口失败: " + windows.error());
        return std::nullopt;
    }
    const platform::WindowInfo* best = nullptr;
    int best_rank = 0;
    for (const auto& window : *windows) {
        const int rank = title_rank(window.title);
        if (rank > best_rank) {
            best = &window;
            best_rank = rank;
        }
    }
    return best ? std::optional(*best) : std::nullopt;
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
    auto area = _client_area_of(game_window_->handle);
    if (!area) {
        // The handle found at the start no longer answers: looked up once
        // more by title, in case the window was made anew.
        const platform::WindowHandle handle = run_.desktop().find_window(game_window_->title);
        window_lost_ = handle == 0;
        if (handle == 0) {
            console_line("[警告] 无法获取窗口句柄");
            return std::nullopt;
        }
        if (handle != game_window_->handle) {
            game_window_->handle = handle;
            run_.set_game_window(handle, game_window_->title);
            area = _client_area_of(handle);
        }
    }
    return area;
}

std::optional<std::pair<platform::WindowHandle, platform::ScreenRect>>
GameWindowCapture::_client_area_of(platform::WindowHandle handle) {
    auto& desktop = run_.desktop();
    const auto client = desktop.get_client_rect(handle);
    if (!client) {
        console_line("[警告] 获取客户区坐标失败: " + client.error());
        return std::nullopt;
    }
    const auto origin = desktop.client_to_screen(handle, {client->left, client->top});
    if (!origin) {
        console_line("[警告] 获取客户区坐标失败: " + origin.error());
        return std::nullopt;
    }
    const int width = client->right - client->left;
    const int height = client->bottom - client->top;
    // A minimised window has an empty client area; scaling by zero would
    // collapse every region, so it counts as no client area at all.
    if (width <= 0 || height <= 0) {
        console_line("[警告] 获取客户区坐标失败: 客户区大小为零 (" + size_text(width, height) +
                     ")");
        return std::nullopt;
    }
    return std::pair{handle, platform::ScreenRect{origin->x, origin->y, width, height}};
}

std::pair<double, double> GameWindowCapture::_calculate_scale_factors() {
    int width = BASE_WIDTH;
    int height = BASE_HEIGHT;
    if (const auto rect = _get_client_rect_screen_coords()) {
        width = rect->width;
        height = rect->height;
        console_line("[调试] 客户区屏幕坐标: left=" + std::to_string(rect->left) +
                     ", top=" + std::to_string(rect->top) + ", width=" + std::to_string(width) +
                     ", height=" + std::to_string(height));
    } else {
        console_line("[警告] 无法获取窗口客户区信息，使用默认分辨率 1920x1080");
    }
    const double sx = static_cast<double>(width) / BASE_WIDTH;
    const double sy = static_cast<double>(height) / BASE_HEIGHT;
    const std::string rule(60, '=');
    console_line(rule);
    console_line("[分辨率缩放信息]");
    console_line("  基准分辨率: " + size_text(BASE_WIDTH, BASE_HEIGHT));
    console_line("  检测到的游戏窗口客户区分辨率: " + size_text(width, height));
    console_line("  缩放因子 X: " + fixed(sx, 4) + " (" + std::to_string(width) + "/" +
                 std::to_string(BASE_WIDTH) + ")");
    console_line("  缩放因子 Y: " + fixed(sy, 4) + " (" + std::to_string(height) + "/" +
                 std::to_string(BASE_HEIGHT) + ")");
    console_line(rule);
    scaled_width_ = width;
    scaled_height_ = height;
    return {sx, sy};
}

Region GameWindowCapture::_scale_region(const Region& region) const {
    return scale_region(region, scale_x_, scale_y_);
}

Point GameWindowCapture::_scale_point(const Point& point) const {
    return scale_point(point, scale_x_, scale_y_);
}

// Only the game window's own client area is ever captured: a picture of
// anything else could show what the player did not mean to share.
std::optional<cv::Mat> GameWindowCapture::_capture_game_window() {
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
        cv::Mat frame = to_bgr(*image);
        if (frame.empty() || frame.cols != rect.width || frame.rows != rect.height) {
            console_line("[错误] 截图失败: 截图数据不完整");
            return std::nullopt;
        }
        return frame;
    } catch (const std::exception& e) {
        console_line(std::string("[错误] 截图失败: ") + e.what());
        return std::nullopt;
    }
}

// A window resized mid-run gets its factors anew, so that every region of a
// frame is cut at the size the frame was taken at.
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
    scale_x_ = static_cast<double>(width) / BASE_WIDTH;
    scale_y_ = static_cast<double>(height) / BASE_HEIGHT;
    scaled_width_ = width;
    scaled_height_ = height;
    return true;
}

cv::Mat GameWindowCapture::_capture_region(const Region& region) {
    return _capture_single_region(_scale_region(region));
}

cv::Mat GameWindowCapture::_capture_single_region(const Region& client_region) {
    const auto frame = _capture_game_window();
    last_frame_ = frame ? *frame : cv::Mat();
    last_region_ = client_region;
    if (!frame)
        return black_image();
    return crop(*frame, client_region);
}

void GameWindowCapture::_report_failed_check(const std::string& check_id, const std::string& check,
                                             const std::string& text_read) {
    const std::string read = text_read.empty() ? "（无文字）" : text_read;
    std::string error;
    const std::string path =
        save_failed_check_picture(last_frame_, last_region_, check_id, check, text_read, error);
    if (path.empty()) {
        run_.log("界面检查失败（" + check + "），识别到: " + read + "；截图未能保存: " + error,
                 "WARNING");
    } else {
        run_.log("界面检查失败（" + check + "），识别到: " + read + "，截图: " + path, "WARNING");
    }
}

std::vector<cv::Mat> GameWindowCapture::capture_line_rois() {
    return line_rois_of(_capture_game_window());
}

std::vector<cv::Mat> GameWindowCapture::line_rois_of(const std::optional<cv::Mat>& frame) const {
    std::vector<cv::Mat> lines;
    lines.reserve(LINE_ROI_COORDS.size());
    for (const LineSpan& span : LINE_ROI_COORDS) {
        lines.push_back(
            region_of(frame, {LINE_ROI_X_START, span.y_start, LINE_ROI_X_END, span.y_end}));
    }
    return lines;
}

cv::Mat GameWindowCapture::region_of(const std::optional<cv::Mat>& frame,
                                     const Region& region) const {
    return frame ? crop(*frame, _scale_region(region)) : black_image();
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
