#include <windows.h>

#include "platform/win32/win32_desktop.h"

namespace tessera::platform::win32 {
namespace {

// Releases GDI objects in reverse order of creation, whatever path is taken.
struct GdiCapture {
    HDC screen = nullptr;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;

    ~GdiCapture() {
        if (previous)
            SelectObject(memory, previous);
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
        if (screen)
            ReleaseDC(nullptr, screen);
    }
};

}  // namespace

Result<ScreenImage> gdi_capture(const ScreenRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) {
        return Result<ScreenImage>::fail("截图区域为空 (" + std::to_string(rect.width) + "x" +
                                         std::to_string(rect.height) + ")");
    }
    GdiCapture gdi;
    gdi.screen = GetDC(nullptr);
    if (!gdi.screen)
        return Result<ScreenImage>::fail(last_error_text("GetDC"));
    gdi.memory = CreateCompatibleDC(gdi.screen);
    if (!gdi.memory)
        return Result<ScreenImage>::fail(last_error_text("CreateCompatibleDC"));

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = rect.width;
    info.bmiHeader.biHeight = -rect.height;  // negative: rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    gdi.bitmap = CreateDIBSection(gdi.memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!gdi.bitmap || !bits)
        return Result<ScreenImage>::fail(last_error_text("CreateDIBSection"));
    gdi.previous = SelectObject(gdi.memory, gdi.bitmap);

    // CAPTUREBLT includes layered windows, which some full-screen games use.
    if (!BitBlt(gdi.memory, 0, 0, rect.width, rect.height, gdi.screen, rect.left, rect.top,
                SRCCOPY | CAPTUREBLT)) {
        return Result<ScreenImage>::fail(last_error_text("BitBlt"));
    }
    GdiFlush();

    ScreenImage out;
    out.width = rect.width;
    out.height = rect.height;
    // A top-down 32-bit DIB is already B, G, R, X with packed rows.
    const auto* src = static_cast<const std::uint8_t*>(bits);
    out.bgrx.assign(src, src + static_cast<std::size_t>(rect.width) * rect.height * 4);
    return Result<ScreenImage>::ok(std::move(out));
}

Result<ScreenImage> Win32Desktop::capture(const ScreenRect& rect) {
    return gdi_capture(rect);
}

// The primary monitor, as on X11 the default screen.
Result<ScreenImage> Win32Desktop::capture_screen() {
    return gdi_capture({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

}  // namespace tessera::platform::win32
