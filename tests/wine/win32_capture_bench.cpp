// Milliseconds per 1920 x 1080 frame of each capture method of the Win32
// back end, read through the Desktop interface from a window that paints a
// full-size picture. Methods the system lacks say why instead. Cross-built
// with the back end (scripts/cross_compile_win32.sh) and run under Wine on
// an Xvfb large enough for the window, from the top of the tree:
//   TESSERA_WINE_SCREEN=2048x1280x24 tests/wine/run_wine_check.sh
//   build/tests/wine/win32_capture_bench.exe
// (one command line).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace {

constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;
constexpr int FRAMES = 30;

// Stripes and blocks, so that no method's frame counts as blank.
LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_PAINT && message != WM_PRINTCLIENT)
        return DefWindowProcW(window, message, wparam, lparam);
    PAINTSTRUCT paint;
    HDC dc = message == WM_PAINT ? BeginPaint(window, &paint) : reinterpret_cast<HDC>(wparam);
    for (int x = 0; x < WIDTH; x += 40) {
        const RECT stripe{x, 0, x + 40, HEIGHT};
        HBRUSH brush = CreateSolidBrush(RGB(x * 255 / WIDTH, 80, 255 - x * 255 / WIDTH));
        FillRect(dc, &stripe, brush);
        DeleteObject(brush);
    }
    if (message == WM_PAINT)
        EndPaint(window, &paint);
    return 0;
}

void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

double now_ms() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"TesseraCaptureBench";
    RegisterClassW(&window_class);
    const auto desktop = tessera::platform::create_native_desktop();
    RECT outer{0, 0, WIDTH, HEIGHT};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window =
        CreateWindowExW(0, L"TesseraCaptureBench", L"ELDEN RING NIGHTREIGN", WS_OVERLAPPEDWINDOW, 0,
                        0, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    for (int i = 0; i < 50; ++i) {
        pump();
        Sleep(10);
    }
    RECT client{};
    GetClientRect(window, &client);
    if (client.right != WIDTH || client.bottom != HEIGHT) {
        std::printf("client area %ldx%ld, not %dx%d: the screen is too small\n", client.right,
                    client.bottom, WIDTH, HEIGHT);
        return 1;
    }

    using tessera::platform::CaptureMethod;
    const auto handle = reinterpret_cast<tessera::platform::WindowHandle>(window);
    for (const CaptureMethod method : tessera::platform::CAPTURE_METHODS) {
        if (method == CaptureMethod::Auto)
            continue;
        const std::string name(tessera::platform::capture_method_name(method));
        const auto choice = desktop->choose_capture(handle, method);
        if (choice.method.empty()) {
            std::printf("%-12s not available: %s\n", name.c_str(),
                        choice.passed_over.empty() ? "" : choice.passed_over[0].c_str());
            continue;
        }
        std::vector<double> times;
        for (int frame = 0; frame < FRAMES; ++frame) {
            const double start = now_ms();
            const auto image = desktop->capture_window(handle, {0, 0, WIDTH, HEIGHT});
            times.push_back(now_ms() - start);
            if (!image) {
                std::printf("%-12s failed: %s\n", name.c_str(), image.error().c_str());
                break;
            }
            pump();
        }
        std::sort(times.begin(), times.end());
        double sum = 0;
        for (const double t : times)
            sum += t;
        std::printf("%-12s %6.1f ms per %dx%d frame (mean of %zu; median %.1f, min %.1f)\n",
                    name.c_str(), sum / times.size(), WIDTH, HEIGHT, times.size(),
                    times[times.size() / 2], times.front());
    }
    DestroyWindow(window);
    return 0;
}
