#include "core/automation/game_window_locator.h"

#include <QString>
#include <algorithm>
#include <array>
#include <string_view>

#include "core/utils/console.h"

namespace tessera {
namespace {

constexpr char GAME_TITLE[] = "ELDEN RING NIGHTREIGN";

// Programs whose windows may well name the game (a guide in a browser, a
// chat, a stream) but never are it: as WM_CLASS words and executable names.
constexpr std::array<std::string_view, 30> OTHER_PROGRAMS = {
    "firefox",       "firefox.exe",      "navigator",
    "chromium",      "chromium-browser", "chrome.exe",
    "google-chrome", "msedge.exe",       "microsoft-edge",
    "brave-browser", "brave.exe",        "opera",
    "opera.exe",     "vivaldi",          "vivaldi.exe",
    "epiphany",      "falkon",           "konqueror",
    "discord",       "discord.exe",      "steam",
    "steam.exe",     "steamwebhelper",   "steamwebhelper.exe",
    "obs",           "obs64.exe",        "code",
    "code.exe",      "telegram-desktop", "thunderbird",
};

bool program_is(const std::string& program, std::string_view name) {
    // WM_CLASS gives two words; a Windows executable name is one.
    size_t start = 0;
    while (start <= program.size()) {
        size_t end = program.find(' ', start);
        if (end == std::string::npos)
            end = program.size();
        if (std::string_view(program).substr(start, end - start) == name)
            return true;
        start = end + 1;
    }
    return false;
}

bool is_other_program(const std::string& program) {
    return std::any_of(OTHER_PROGRAMS.begin(), OTHER_PROGRAMS.end(),
                       [&](std::string_view name) { return program_is(program, name); });
}

// 3: the game's own program; 2: the game's own title; 1: a title that only
// mentions the game, on a window of no known other program; 0: anything else.
int rank_of(const platform::WindowInfo& window) {
    if (program_is(window.program, GAME_WINDOW_CLASS) ||
        program_is(window.program, GAME_EXECUTABLE))
        return 3;
    const QString upper = QString::fromStdString(window.title).trimmed().toUpper();
    if (upper == QLatin1String(GAME_TITLE))
        return 2;
    return upper.contains(QStringLiteral("NIGHTREIGN")) && !is_other_program(window.program) ? 1
                                                                                             : 0;
}

std::string rule_of(int rank, const platform::WindowInfo& window) {
    const std::string program = window.program.empty() ? "未知程序" : window.program;
    switch (rank) {
        case 3:
            return "游戏程序 (" + program + ")";
        case 2:
            return "游戏标题 \"" + window.title + "\"";
        default:
            return "标题含 NIGHTREIGN 且不是已知的其他程序 (\"" + window.title + "\", " + program +
                   ")";
    }
}

}  // namespace

// The list comes topmost first.
std::optional<GameWindow> find_game_window(platform::Desktop& desktop) {
    const auto windows = desktop.list_windows();
    if (!windows) {
        console_line("[警告] 查找游戏窗口失败: " + windows.error());
        return std::nullopt;
    }
    const platform::WindowInfo* best = nullptr;
    int best_rank = 0;
    for (const auto& window : *windows) {
        const int rank = rank_of(window);
        if (rank > best_rank) {
            best = &window;
            best_rank = rank;
        }
    }
    if (!best)
        return std::nullopt;
    return GameWindow{*best, rule_of(best_rank, *best)};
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
