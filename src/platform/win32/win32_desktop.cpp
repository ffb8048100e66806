#include "platform/win32/win32_desktop.h"

#include <windows.h>

#include "platform/win32/win32_window_capture.h"

namespace tessera::platform {

std::unique_ptr<Desktop> create_native_desktop() {
    return std::make_unique<win32::Win32Desktop>();
}

}  // namespace tessera::platform

namespace tessera::platform::win32 {
namespace {

// Without DPI awareness Windows reports scaled rectangles while GDI copies
// physical pixels, and a 150 % desktop would capture the wrong area. The
// per-monitor call exists from Windows 10 1703 on; older systems get the
// system-wide awareness.
void become_dpi_aware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32) {
        const auto set_context = reinterpret_cast<SetContext>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
        if (set_context && set_context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))))
            return;
    }
    SetProcessDPIAware();
}

}  // namespace

Win32Desktop::Win32Desktop() {
    become_dpi_aware();
}

}  // namespace tessera::platform::win32
