#include <windows.h>

#include <chrono>
#include <utility>

#include "platform/log.h"
#include "platform/win32/win32_desktop.h"

namespace tessera::platform::win32 {
namespace {

// A game samples its input once a frame; 50 ms covers a frame even at 20 fps.
constexpr DWORD HOLD_MS = 50;

struct ScanCode {
    const char* name;
    WORD code;
    bool extended;  // the arrow keys sit on the extended block
    WORD virtual_key;
};

// Set 1 scan codes: games reading DirectInput or raw input see these, not
// virtual-key codes. Windows derives a scan-code key's virtual key itself and
// ignores the one given; Wine takes the given one, and without it a window
// sees virtual key 0 and most programs drop the key.
constexpr ScanCode SCAN_CODES[] = {
    {"right", 0x4D, true, VK_RIGHT}, {"left", 0x4B, true, VK_LEFT},
    {"up", 0x48, true, VK_UP},       {"escape", 0x01, false, VK_ESCAPE},
    {"f", 0x21, false, 'F'},         {"m", 0x32, false, 'M'},
    {"q", 0x10, false, 'Q'},         {"1", 0x02, false, '1'},
    {"2", 0x03, false, '2'},         {"3", 0x04, false, '3'},
    {"4", 0x05, false, '4'},         {"f1", 0x3B, false, VK_F1},
    {"f2", 0x3C, false, VK_F2},
};

// False when the input went nowhere: SendInput counts the events it put in,
// none when the input desktop refused them (a locked screen, a UAC prompt).
bool send_scan(const ScanCode& key, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = key.code;
    input.ki.wVk = key.virtual_key;
    input.ki.dwFlags = KEYEVENTF_SCANCODE | (key.extended ? KEYEVENTF_EXTENDEDKEY : 0) |
                       (release ? KEYEVENTF_KEYUP : 0);
    return SendInput(1, &input, sizeof(INPUT)) == 1;
}

// Whether the process runs elevated; false when it cannot be told.
bool is_elevated(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const BOOL ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    CloseHandle(token);
    return ok && elevation.TokenIsElevated;
}

}  // namespace

// SendInput may be called from any thread, so the release goes out from the
// releaser's own.
bool send_key(const std::string& name, KeyReleaser& release) {
    for (const ScanCode& key : SCAN_CODES) {
        if (name != key.name)
            continue;
        release.finish();
        if (!send_scan(key, false)) {
            log_line(LogLevel::Warning,
                     last_error_text("[警告] SendInput") + "，按键未发送: " + name);
            return false;
        }
        release.hold(
            [&key] {
                if (!send_scan(key, true))
                    log_line(LogLevel::Warning, last_error_text("[警告] SendInput（松开按键）"));
            },
            std::chrono::milliseconds(HOLD_MS));
        return true;
    }
    log_line(LogLevel::Warning, "[警告] 未知按键: " + name);
    return false;
}

void send_pointer_move(int x, int y) {
    // Absolute moves are in 0..65535 over the whole virtual desktop.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = width > 1 ? MulDiv(x - left, 65535, width - 1) : 0;
    input.mi.dy = height > 1 ? MulDiv(y - top, 65535, height - 1) : 0;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &input, sizeof(INPUT));
    // The normalised coordinates can round one pixel off; callers rely on the
    // exact point.
    POINT now{};
    if (GetCursorPos(&now) && (now.x != x || now.y != y))
        SetCursorPos(x, y);
}

// SendInput says how many events went in: none when the input desktop
// refused them.
bool send_left_click() {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    const UINT down = SendInput(1, &input, sizeof(INPUT));
    Sleep(HOLD_MS);
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    const UINT up = SendInput(1, &input, sizeof(INPUT));
    return down == 1 && up == 1;
}

// Windows drops input from a process of lower integrity than the window's
// without a word (UIPI), and SendInput still counts it as sent: an elevated
// game is told apart before the run sends anything.
Result<void> Win32Desktop::check_input_reaches(WindowHandle window) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &process_id);
    HANDLE game = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (!game)
        return Result<void>::ok();
    const bool game_elevated = is_elevated(game);
    CloseHandle(game);
    if (game_elevated && !is_elevated(GetCurrentProcess()))
        return Result<void>::fail("游戏以管理员身份运行，请以管理员身份运行 Tessera Bot");
    return Result<void>::ok();
}

bool Win32Desktop::press_key(const std::string& name) {
    std::lock_guard lock(input_mutex_);
    return send_key(name, key_release_);
}

void Win32Desktop::move_pointer(int x, int y) {
    std::lock_guard lock(input_mutex_);
    send_pointer_move(x, y);
}

bool Win32Desktop::left_click() {
    std::lock_guard lock(input_mutex_);
    key_release_.finish();
    return send_left_click();
}

}  // namespace tessera::platform::win32
