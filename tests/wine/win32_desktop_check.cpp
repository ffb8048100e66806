// The Win32 desktop back end run for real, under Wine: a window titled like
// the game's paints a known pattern and records the input it receives; the
// checks go through the Desktop interface only. Built with MinGW-w64 (no Qt,
// no OpenCV) and run by run_wine_check.sh.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/log.h"
#include "platform/stop_key.h"

namespace {

using tessera::platform::ScreenImage;
using tessera::platform::WindowHandle;

constexpr int CLIENT_WIDTH = 320;
constexpr int CLIENT_HEIGHT = 200;
constexpr COLORREF BACKGROUND = RGB(0x10, 0x20, 0x30);
constexpr COLORREF TOP_LEFT = RGB(0xFF, 0x80, 0x00);
constexpr COLORREF BOTTOM_RIGHT = RGB(0x00, 0xC8, 0x64);
constexpr COLORREF TEXT_COLOUR = RGB(0xE0, 0xE0, 0xE0);

struct KeyEvent {
    UINT message;
    unsigned scan;
    bool extended;
    WPARAM virtual_key;
};

struct Received {
    std::vector<KeyEvent> keys;
    std::vector<POINT> button_downs;
    std::vector<POINT> button_ups;
    std::vector<POINT> moves;
};
Received received;

int passed = 0;
int failed = 0;

void check(bool ok, const std::string& what) {
    std::printf("[%s] %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    (ok ? passed : failed)++;
}

std::string text_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log file below a folder with Chinese characters and a space, as an
// unpacked release's folder may have: made, written and turned over through
// its wide name.
void check_log_file() {
    namespace fs = std::filesystem;
    using tessera::platform::LogLevel;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const fs::path folder = fs::path(temp) / fs::path(u8"遗物 工具") / "logs";
    std::error_code error;
    fs::remove_all(folder.parent_path(), error);
    // Two lines fit in 120 bytes; the third turns the file over.
    tessera::platform::open_log_file(folder / "tessera.log", {120, 2});
    for (const char* line : {"[信息] 第一行 甲", "[信息] 第二行 乙", "[警告] 第三行 丙"})
        tessera::platform::log_line(LogLevel::Info, line);
    tessera::platform::close_log_file();
    const std::string current = text_of(folder / "tessera.log");
    const std::string older = text_of(folder / "tessera.1.log");
    check(current.find(" INFO    [警告] 第三行 丙\n") != std::string::npos &&
              current.find("第二行") == std::string::npos,
          "the log file is written below a Chinese folder name");
    check(older.find(" INFO    第一行 甲\n") != std::string::npos &&
              older.find(" INFO    第二行 乙\n") != std::string::npos,
          "a full log file is turned over to tessera.1.log");
    fs::remove_all(folder.parent_path(), error);
}

POINT point_of(LPARAM lparam) {
    return {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    const RECT rect{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void paint_pattern(HDC dc) {
    fill(dc, 0, 0, CLIENT_WIDTH, CLIENT_HEIGHT, BACKGROUND);
    fill(dc, 0, 0, 10, 10, TOP_LEFT);
    fill(dc, CLIENT_WIDTH - 10, CLIENT_HEIGHT - 10, CLIENT_WIDTH, CLIENT_HEIGHT, BOTTOM_RIGHT);
    // Bars like a line of text: a picture that is not blank.
    for (int x = 40; x < CLIENT_WIDTH - 40; x += 8)
        fill(dc, x, 90, x + 4, 110, TEXT_COLOUR);
}

// A window that shows nothing but black, as BitBlt sees a flip-model game.
LRESULT CALLBACK black_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT || message == WM_PRINTCLIENT) {
        PAINTSTRUCT paint;
        HDC dc = message == WM_PAINT ? BeginPaint(window, &paint) : reinterpret_cast<HDC>(wparam);
        fill(dc, 0, 0, CLIENT_WIDTH, CLIENT_HEIGHT, RGB(0, 0, 0));
        if (message == WM_PAINT)
            EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            paint_pattern(dc);
            EndPaint(window, &paint);
            return 0;
        }
        // What PrintWindow asks a window to draw into its bitmap.
        case WM_PRINTCLIENT:
            paint_pattern(reinterpret_cast<HDC>(wparam));
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            received.keys.push_back({message, static_cast<unsigned>((lparam >> 16) & 0xFF),
                                     ((lparam >> 24) & 1) != 0, wparam});
            return 0;
        case WM_MOUSEMOVE:
            received.moves.push_back(point_of(lparam));
            return 0;
        case WM_LBUTTONDOWN:
            received.button_downs.push_back(point_of(lparam));
            return 0;
        case WM_LBUTTONUP:
            received.button_ups.push_back(point_of(lparam));
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

HWND open_window(const wchar_t* title, int x, int y, int client_width, int client_height,
                 const wchar_t* window_class = L"TesseraWineCheck") {
    RECT outer{0, 0, client_width, client_height};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, window_class, title, WS_OVERLAPPEDWINDOW, x, y,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

// Input reaches the window through its message queue, a little later under
// Wine: pump messages until `done` holds or a second has passed.
template <typename Done>
bool pump_until(Done done) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        Sleep(10);
    } while (GetTickCount() - start < 1000);
    return false;
}

std::array<int, 3> pixel(const ScreenImage& image, int x, int y) {
    const auto* p = &image.bgrx[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {p[2], p[1], p[0]};
}

std::array<int, 3> rgb(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

int index_of(const std::vector<tessera::platform::WindowInfo>& windows, WindowHandle handle) {
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].handle == handle)
            return static_cast<int>(i);
    }
    return -1;
}

bool mentions(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0 && line.size() > start.size())
            return true;
    }
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += (out.empty() ? "" : "; ") + line;
    return out;
}

// The choice of capture method on real windows: Wine has neither WGC nor
// Desktop Duplication, so 自动 falls back to GDI and says why; a window
// that draws black is caught with its picture.
template <typename PatternMatches>
void check_capture_methods(tessera::platform::Desktop& desktop, WindowHandle game,
                           PatternMatches pattern_matches) {
    using tessera::platform::CaptureMethod;
    const auto automatic = desktop.choose_capture(game, CaptureMethod::Auto);
    std::printf("  自动: %s (%s)\n", automatic.method.c_str(),
                joined(automatic.passed_over).c_str());
    check(automatic.method == "GDI", "自动 falls back to GDI under Wine");
    check(mentions(automatic.passed_over, "WGC: ") && mentions(automatic.passed_over, "桌面复制: "),
          "and says why WGC and Desktop Duplication were passed over");
    check(pattern_matches(desktop.capture_window(game, {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT})),
          "the chosen method reads the window's pattern");

    const auto wgc = desktop.choose_capture(game, CaptureMethod::Wgc);
    check(wgc.method.empty() && wgc.passed_over.size() == 1 && mentions(wgc.passed_over, "WGC: "),
          "a forced WGC fails with its reason: " + joined(wgc.passed_over));

    const auto print = desktop.choose_capture(game, CaptureMethod::PrintWindow);
    std::printf("  PrintWindow: %s (%s)\n", print.method.c_str(),
                joined(print.passed_over).c_str());
    check(print.method == "PrintWindow"
              ? pattern_matches(desktop.capture_window(game, {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT}))
              : mentions(print.passed_over, "PrintWindow: "),
          "PrintWindow reads the pattern or says why not");

    HWND black =
        open_window(L"Black game", 200, 150, CLIENT_WIDTH, CLIENT_HEIGHT, L"TesseraBlackWindow");
    SetForegroundWindow(black);
    pump_until([] { return false; });
    const auto none =
        desktop.choose_capture(reinterpret_cast<WindowHandle>(black), CaptureMethod::Auto);
    check(none.method.empty() &&
              std::count(none.passed_over.begin(), none.passed_over.end(), "GDI: 截图全黑") == 1,
          "a window that draws black is caught as black: " + joined(none.passed_over));
    check(none.width == CLIENT_WIDTH &&
              none.bgrx.size() == std::size_t(CLIENT_WIDTH) * CLIENT_HEIGHT * 4,
          "with its picture");
    DestroyWindow(black);

    check(static_cast<bool>(desktop.check_input_reaches(game)),
          "input reaches a game of the same rights");
    // Looks go on through GDI, as before the forced choices.
    desktop.choose_capture(game, CaptureMethod::Gdi);
}

}  // namespace

int main() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"TesseraWineCheck";
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    RegisterClassW(&window_class);
    WNDCLASSW black_class = window_class;
    black_class.lpfnWndProc = black_window_proc;
    black_class.lpszClassName = L"TesseraBlackWindow";
    RegisterClassW(&black_class);

    const auto native = tessera::platform::create_native_desktop();
    auto& desktop = *native;
    // The decoy opens first, away from the game, as a browser tab would.
    HWND decoy = open_window(L"Nightreign relics guide \u9057\u7269 - Browser", 600, 400, 150, 80);
    HWND game = open_window(L"ELDEN RING NIGHTREIGN", 100, 80, CLIENT_WIDTH, CLIENT_HEIGHT);
    SetForegroundWindow(game);
    SetFocus(game);
    pump_until([] { return false; });  // lets both windows paint

    // Finding: topmost first; the look-up by exact title.
    const auto handle = desktop.find_window("ELDEN RING NIGHTREIGN");
    check(handle == reinterpret_cast<WindowHandle>(game), "find_window finds the game by title");
    check(desktop.find_window("ELDEN RING") == 0, "find_window matches whole titles only");
    auto windows = desktop.list_windows();
    check(
        windows && index_of(*windows, handle) >= 0 &&
            index_of(*windows, handle) < index_of(*windows, reinterpret_cast<WindowHandle>(decoy)),
        "the window list runs topmost first (the game, opened last)");
    SetWindowPos(decoy, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    windows = desktop.list_windows();
    const int decoy_index =
        windows ? index_of(*windows, reinterpret_cast<WindowHandle>(decoy)) : -1;
    check(decoy_index >= 0 && decoy_index < index_of(*windows, handle),
          "a raised window comes first");
    check(decoy_index >= 0 && (*windows)[decoy_index].title ==
                                  "Nightreign relics guide \xE9\x81\x97\xE7\x89\xA9 - Browser",
          "titles are listed in UTF-8");
    check(decoy_index >= 0 && (*windows)[decoy_index].rect.width > 150 &&
              (*windows)[decoy_index].rect.left <= 600,
          "the listed rectangle is the outer one");

    // Client area and origin.
    const auto client = desktop.get_client_rect(handle);
    check(client && client->right - client->left == CLIENT_WIDTH &&
              client->bottom - client->top == CLIENT_HEIGHT,
          "the client rectangle has the size asked for");
    const auto origin = desktop.client_to_screen(handle, {0, 0});
    check(origin && origin->x >= 100 && origin->y >= 80, "the client origin lies inside the frame");
    check(!desktop.get_client_rect(0x7FFF0), "a handle that is no window fails");
    if (!client || !origin) {
        std::printf("%d passed, %d failed\n", passed, failed + 1);
        return 1;
    }

    // Capture: the painted pattern at the client origin, by screen and by window.
    const auto frame = desktop.capture({origin->x, origin->y, CLIENT_WIDTH, CLIENT_HEIGHT});
    check(frame && frame->width == CLIENT_WIDTH && frame->height == CLIENT_HEIGHT &&
              frame->bgrx.size() == std::size_t(CLIENT_WIDTH) * CLIENT_HEIGHT * 4,
          "capture returns exactly the rectangle");
    const auto pattern_matches = [](const auto& image) {
        return image && pixel(*image, 0, 0) == rgb(TOP_LEFT) &&
               pixel(*image, 9, 9) == rgb(TOP_LEFT) && pixel(*image, 10, 10) == rgb(BACKGROUND) &&
               pixel(*image, CLIENT_WIDTH - 11, CLIENT_HEIGHT - 11) == rgb(BACKGROUND) &&
               pixel(*image, CLIENT_WIDTH - 1, CLIENT_HEIGHT - 1) == rgb(BOTTOM_RIGHT);
    };
    check(pattern_matches(frame), "the captured pixels are the painted pattern");
    check(pattern_matches(desktop.capture_window(handle, {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT})),
          "capture_window reads the same client area");
    const auto screen = desktop.capture_screen();
    check(screen && screen->width == GetSystemMetrics(SM_CXSCREEN) &&
              pixel(*screen, origin->x + 5, origin->y + 5) == rgb(TOP_LEFT),
          "capture_screen covers the primary screen");
    check(!desktop.capture({0, 0, 0, 10}), "an empty rectangle fails");
    check_capture_methods(desktop, handle, pattern_matches);

    // Pointer and click, at a point of the client area.
    SetForegroundWindow(game);
    SetFocus(game);
    const int px = origin->x + 50;
    const int py = origin->y + 60;
    desktop.move_pointer(px, py);
    POINT cursor{};
    GetCursorPos(&cursor);
    check(cursor.x == px && cursor.y == py, "the pointer stands where asked");
    check(pump_until([] {
              return !received.moves.empty() && received.moves.back().x == 50 &&
                     received.moves.back().y == 60;
          }),
          "the window sees the pointer move");
    check(desktop.left_click(), "the click is reported sent");
    check(pump_until([] { return !received.button_ups.empty(); }) &&
              received.button_downs.size() == 1 && received.button_downs[0].x == 50 &&
              received.button_downs[0].y == 60 && received.button_ups[0].x == 50,
          "the window receives one click at the pointer");

    // Keys: every key the automation sends, as set 1 scan codes; the arrow
    // keys carry the extended-key flag. Programs that read virtual keys (Qt,
    // and the game simulator with it) need the virtual key as well.
    const struct {
        const char* name;
        unsigned scan;
        bool extended;
        WPARAM virtual_key;
    } keys[] = {
        {"right", 0x4D, true, VK_RIGHT}, {"left", 0x4B, true, VK_LEFT},
        {"up", 0x48, true, VK_UP},       {"escape", 0x01, false, VK_ESCAPE},
        {"f", 0x21, false, 'F'},         {"m", 0x32, false, 'M'},
        {"q", 0x10, false, 'Q'},         {"1", 0x02, false, '1'},
        {"2", 0x03, false, '2'},         {"3", 0x04, false, '3'},
        {"4", 0x05, false, '4'},         {"f1", 0x3B, false, VK_F1},
        {"f2", 0x3C, false, VK_F2},
    };
    for (const auto& key : keys) {
        received.keys.clear();
        const bool known = desktop.press_key(key.name);
        const bool arrived = pump_until([] { return received.keys.size() >= 2; });
        const bool right =
            arrived && received.keys.size() == 2 &&
            (received.keys[0].message == WM_KEYDOWN || received.keys[0].message == WM_SYSKEYDOWN) &&
            (received.keys[1].message == WM_KEYUP || received.keys[1].message == WM_SYSKEYUP) &&
            received.keys[0].scan == key.scan && received.keys[1].scan == key.scan &&
            received.keys[0].extended == key.extended &&
            received.keys[1].extended == key.extended &&
            received.keys[0].virtual_key == key.virtual_key &&
            received.keys[1].virtual_key == key.virtual_key;
        char detail[128];
        std::snprintf(detail, sizeof detail,
                      " (got %zu events, first scan 0x%02X ext %d vk 0x%02X)", received.keys.size(),
                      received.keys.empty() ? 0u : received.keys[0].scan,
                      received.keys.empty() ? 0 : int(received.keys[0].extended),
                      received.keys.empty() ? 0u : unsigned(received.keys[0].virtual_key));
        check(known && right, std::string("key \"") + key.name + "\" arrives as press and release" +
                                  (right ? "" : detail));
    }
    received.keys.clear();
    check(!desktop.press_key("enter"), "a key outside the table is refused");
    pump_until([] { return false; });
    check(received.keys.empty(), "and nothing is sent for it");

    // The active-window check follows the foreground window.
    check(desktop.is_window_active(handle), "the game in the foreground is active");
    SetForegroundWindow(decoy);
    pump_until([] { return false; });
    check(!desktop.is_window_active(handle) &&
              desktop.is_window_active(reinterpret_cast<WindowHandle>(decoy)),
          "another window in the foreground: the game is not active");
    check(!desktop.is_window_active(0), "no window is never active");

    // The stop key is a hot key: it fires whichever window has the keyboard.
    std::atomic<int> stops{0};
    const auto stop_key = tessera::platform::create_native_stop_key();
    const std::string grab_error = stop_key->start("F12", [&stops] { ++stops; });
    check(grab_error.empty(),
          "the stop key F12 is grabbed" + (grab_error.empty() ? "" : ": " + grab_error));
    INPUT f12[2]{};
    for (INPUT& input : f12) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_F12;
        input.ki.wScan = 0x58;
    }
    f12[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, f12, sizeof(INPUT));
    check(pump_until([&stops] { return stops.load() > 0; }) && stops.load() == 1,
          "a press of F12 calls the stop key once");
    stop_key->stop();
    SendInput(2, f12, sizeof(INPUT));
    pump_until([] { return false; });
    check(stops.load() == 1, "after stop() it calls nothing");

    DestroyWindow(decoy);
    DestroyWindow(game);
    check_log_file();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
