#include "core/automation/game_window_locator.h"

#include <QString>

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

}  // namespace

// The list comes topmost first.
std::optional<platform::WindowInfo> find_game_window(platform::Desktop& desktop) {
    const auto windows = desktop.list_windows();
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

std::optional<platform::ScreenRect> client_area_of(platform::Desktop& desktop,
                                                   platform::WindowHandle handle) {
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
        console_line("[警告] 获取客户区坐标失败: 客户区大小为零 (" + std::to_string(width) + "x" +
                     std::to_string(height) + ")");
        return std::nullopt;
    }
    return platform::ScreenRect{origin->x, origin->y, width, height};
}

}  // namespace tessera
