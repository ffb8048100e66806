#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32_desktop.h"

namespace tessera::platform::win32 {

// Invalid UTF-16 (a lone surrogate) becomes U+FFFD: no WC_ERR_INVALID_CHARS.
std::string utf16_to_utf8(const wchar_t* text, int length) {
    if (length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring utf8_to_utf16(const std::string& text) {
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
    return out;
}

std::string last_error_text(const char* what) {
    return std::string(what) + " 失败, 错误码 " + std::to_string(GetLastError());
}

namespace {

// The file name of the executable that owns the window, lower case; empty
// when the process cannot be asked (another user's, or an elevated one).
std::string window_program(HWND window) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (!process)
        return {};
    wchar_t path[MAX_PATH * 4];
    DWORD length = sizeof path / sizeof path[0];
    const BOOL ok = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    if (!ok)
        return {};
    std::wstring name(path, length);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    return utf16_to_utf8(name.data(), static_cast<int>(name.size()));
}

BOOL CALLBACK collect_window(HWND window, LPARAM param) {
    auto* windows = reinterpret_cast<std::vector<WindowInfo>*>(param);
    WindowInfo info;
    info.handle = reinterpret_cast<WindowHandle>(window);
    const int length = GetWindowTextLengthW(window);
    if (length > 0) {
        std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
        const int copied = GetWindowTextW(window, title.data(), length + 1);
        info.title = utf16_to_utf8(title.data(), copied);
    }
    RECT rect{};
    if (GetWindowRect(window, &rect)) {
        info.rect = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    }
    info.program = window_program(window);
    windows->push_back(std::move(info));
    return TRUE;
}

}  // namespace

Result<std::vector<WindowInfo>> Win32Desktop::list_windows() {
    std::vector<WindowInfo> windows;
    if (!EnumWindows(collect_window, reinterpret_cast<LPARAM>(&windows))) {
        return Result<std::vector<WindowInfo>>::fail(last_error_text("EnumWindows"));
    }
    return Result<std::vector<WindowInfo>>::ok(std::move(windows));
}

WindowHandle Win32Desktop::find_window(const std::string& title) {
    const std::wstring wide = utf8_to_utf16(title);
    if (HWND window = FindWindowW(nullptr, wide.c_str()))
        return reinterpret_cast<WindowHandle>(window);
    // A title with broken UTF-16 reached us with U+FFFD in it, which
    // FindWindowW cannot match; compare the converted titles instead.
    const auto windows = list_windows();
    if (!windows)
        return 0;
    for (const WindowInfo& window : *windows) {
        if (window.title == title)
            return window.handle;
    }
    return 0;
}

Result<ClientRect> Win32Desktop::get_client_rect(WindowHandle window) {
    RECT rect{};
    if (!GetClientRect(reinterpret_cast<HWND>(window), &rect)) {
        return Result<ClientRect>::fail(last_error_text("GetClientRect"));
    }
    return Result<ClientRect>::ok({rect.left, rect.top, rect.right, rect.bottom});
}

Result<ScreenPoint> Win32Desktop::client_to_screen(WindowHandle window, ScreenPoint point) {
    POINT p{point.x, point.y};
    if (!ClientToScreen(reinterpret_cast<HWND>(window), &p)) {
        return Result<ScreenPoint>::fail(last_error_text("ClientToScreen"));
    }
    return Result<ScreenPoint>::ok({p.x, p.y});
}

// The foreground window and the game's share their top-level window.
bool Win32Desktop::is_window_active(WindowHandle window) {
    HWND target = reinterpret_cast<HWND>(window);
    HWND foreground = GetForegroundWindow();
    if (!target || !foreground || !IsWindow(target))
        return false;
    return GetAncestor(foreground, GA_ROOT) == GetAncestor(target, GA_ROOT);
}

}  // namespace tessera::platform::win32
