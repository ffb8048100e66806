// The game window capturer: window search, scale factors, frames and regions.
#include <QString>
#include <exception>

#include "core/automation/console.h"
#include "core/automation/debug_images.h"
#include "core/automation/frame.h"
#include "core/automation/repository_filter.h"

namespace tessera {
namespace {

// 2 for the game's own title, 1 for a title that only names it (a browser tab,
// a guide, a launcher), 0 otherwise.
int game_title_rank(const std::string& title) {
    const QString upper = QString::fromStdString(title).trimmed().toUpper();
    if (upper == QStringLiteral("ELDEN RING NIGHTREIGN"))
        return 2;
    return upper.contains(QStringLiteral("NIGHTREIGN")) ? 1 : 0;
}

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

RepositoryFilter::RepositoryFilter(ScreenTextReader reader) : reader_(std::move(reader)) {
    game_window_ = _find_game_window();
    const auto [sx, sy] = _calculate_scale_factors();
    scale_x_ = sx;
    scale_y_ = sy;
    prepare_debug_dir(DEBUG_DIR);
}

void RepositoryFilter::refresh_window_info() {
    game_window_ = _find_game_window();
    const auto [sx, sy] = _calculate_scale_factors();
    scale_x_ = sx;
    scale_y_ = sy;
}

std::optional<platform::WindowInfo> RepositoryFilter::_find_game_window() {
    const auto windows = platform::desktop().list_windows();
    if (!windows) {
        console_line("[警告] 查找游戏窗口失败: " + windows.error());
        return std::nullopt;
    }
    // The list runs topmost first, so among equal titles the topmost wins.
    const platform::WindowInfo* best = nullptr;
    int best_rank = 0;
    for (const auto& window : *windows) {
        const int rank = game_title_rank(window.title);
        if (rank > best_rank) {
            best = &window;
            best_rank = rank;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

std::optional<platform::ScreenRect> RepositoryFilter::_get_client_rect_screen_coords() {
    const auto area = _locate_client_area();
    if (!area)
        return std::nullopt;
    return area->second;
}

std::optional<std::pair<platform::WindowHandle, platform::ScreenRect>>
RepositoryFilter::_locate_client_area() {
    if (!game_window_)
        return std::nullopt;
    auto& desktop = platform::desktop();
    // Looked up again by title each time: the handle of a restarted game changes.
    const platform::WindowHandle handle = desktop.find_window(game_window_->title);
    if (handle == 0) {
        console_line("[警告] 无法获取窗口句柄");
        return std::nullopt;
    }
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
    console_line("[调试] 客户区屏幕坐标: left=" + std::to_string(origin->x) +
                 ", top=" + std::to_string(origin->y) + ", width=" + std::to_string(width) +
                 ", height=" + std::to_string(height));
    return std::pair{handle, platform::ScreenRect{origin->x, origin->y, width, height}};
}

std::pair<double, double> RepositoryFilter::_calculate_scale_factors() {
    int width = BASE_WIDTH;
    int height = BASE_HEIGHT;
    if (const auto rect = _get_client_rect_screen_coords()) {
        width = rect->width;
        height = rect->height;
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
    return {sx, sy};
}

Region RepositoryFilter::_scale_region(const Region& region) const {
    return scale_region(region, scale_x_, scale_y_);
}

Point RepositoryFilter::_scale_point(const Point& point) const {
    return scale_point(point, scale_x_, scale_y_);
}

std::optional<cv::Mat> RepositoryFilter::_capture_game_window() {
    try {
        auto& desktop = platform::desktop();
        platform::Result<platform::ScreenImage> image =
            platform::Result<platform::ScreenImage>::fail("");
        if (game_window_) {
            if (const auto area = _locate_client_area()) {
                // Read from the window itself where the platform can.
                const auto& [handle, rect] = *area;
                image = desktop.capture_window(handle, {0, 0, rect.width, rect.height});
            } else {
                console_line("[警告] 无法获取客户区，使用整个窗口截图");
                image = desktop.capture(game_window_->rect);
            }
        } else {
            image = desktop.capture_screen();
        }
        if (!image) {
            console_line("[错误] 截图失败: " + image.error());
            return std::nullopt;
        }
        cv::Mat frame = to_bgr(*image);
        if (frame.empty()) {
            console_line("[错误] 截图失败: 截图数据不完整");
            return std::nullopt;
        }
        return frame;
    } catch (const std::exception& e) {
        console_line(std::string("[错误] 截图失败: ") + e.what());
        return std::nullopt;
    }
}

cv::Mat RepositoryFilter::_capture_region(const Region& region) {
    return _capture_single_region(_scale_region(region));
}

cv::Mat RepositoryFilter::_capture_single_region(const Region& client_region) {
    const auto frame = _capture_game_window();
    if (!frame)
        return black_image();
    return crop(*frame, client_region);
}

std::vector<cv::Mat> RepositoryFilter::capture_line_rois() {
    std::vector<cv::Mat> lines;
    lines.reserve(LINE_ROI_COORDS.size());
    const auto frame = _capture_game_window();
    for (const LineSpan& span : LINE_ROI_COORDS) {
        if (!frame) {
            lines.push_back(black_image());
            continue;
        }
        const Region line{LINE_ROI_X_START, span.y_start, LINE_ROI_X_END, span.y_end};
        lines.push_back(crop(*frame, _scale_region(line)));
    }
    return lines;
}

void RepositoryFilter::_save_debug_image(const cv::Mat& image, const std::string& name) {
    save_debug_image(DEBUG_DIR, image, name);
}

}  // namespace tessera
