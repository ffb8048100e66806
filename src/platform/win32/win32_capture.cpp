#include <windows.h>

#include <cstdio>

#include "platform/capture_geometry.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_window_capture.h"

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

// A top-down 32-bit DIB of `width` x `height` selected into a memory DC
// compatible with `source`; `bits` are its pixels, already B, G, R, X with
// packed rows.
Result<void> make_dib(GdiCapture& gdi, HDC source, int width, int height, void*& bits) {
    gdi.memory = CreateCompatibleDC(source);
    if (!gdi.memory)
        return Result<void>::fail(last_error_text("CreateCompatibleDC"));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    gdi.bitmap = CreateDIBSection(gdi.memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!gdi.bitmap || !bits)
        return Result<void>::fail(last_error_text("CreateDIBSection"));
    gdi.previous = SelectObject(gdi.memory, gdi.bitmap);
    return Result<void>::ok();
}

ScreenImage dib_image(const void* bits, int width, int height) {
    ScreenImage out;
    out.width = width;
    out.height = height;
    const auto* src = static_cast<const std::uint8_t*>(bits);
    out.bgrx.assign(src, src + static_cast<std::size_t>(width) * height * 4);
    return out;
}

Result<ScreenImage> empty_rect_failure(const ScreenRect& rect) {
    return Result<ScreenImage>::fail("截图区域为空 (" + std::to_string(rect.width) + "x" +
                                     std::to_string(rect.height) + ")");
}

// Today's way and the one every system has: BitBlt of the screen where the
// client area lies. A DirectX game in a flip-model or exclusive full-screen
// presentation may not be on the screen GDI reads, which then gives black or
// an old frame.
class GdiWindowCapture : public WindowCapture {
  public:
    explicit GdiWindowCapture(HWND window) : window_(window) {}

    Result<ScreenImage> grab(const ScreenRect& rect) override {
        const Result<POINT> origin = client_origin(window_);
        if (!origin)
            return Result<ScreenImage>::fail(origin.error());
        return gdi_capture({origin->x + rect.left, origin->y + rect.top, rect.width, rect.height});
    }

  private:
    HWND window_;
};

// The window draws itself into our bitmap; PW_RENDERFULLCONTENT (Windows 8.1
// on) asks for the composed picture, GPU content included, where a BitBlt of
// the window gives black. Covered windows are read too.
class PrintWindowCapture : public WindowCapture {
  public:
    explicit PrintWindowCapture(HWND window) : window_(window) {}

    Result<ScreenImage> grab(const ScreenRect& rect) override {
        RECT client{};
        if (!GetClientRect(window_, &client))
            return Result<ScreenImage>::fail(last_error_text("GetClientRect"));
        const int width = client.right - client.left;
        const int height = client.bottom - client.top;
        if (rect.width <= 0 || rect.height <= 0)
            return empty_rect_failure(rect);
        if (width <= 0 || height <= 0)
            return Result<ScreenImage>::fail("窗口客户区为空（窗口已最小化？）");
        GdiCapture gdi;
        gdi.screen = GetDC(nullptr);
        if (!gdi.screen)
            return Result<ScreenImage>::fail(last_error_text("GetDC"));
        void* bits = nullptr;
        if (const Result<void> made = make_dib(gdi, gdi.screen, width, height, bits); !made)
            return Result<ScreenImage>::fail(made.error());
        if (!PrintWindow(window_, gdi.memory, PW_CLIENTONLY | PW_RENDERFULLCONTENT))
            return Result<ScreenImage>::fail(last_error_text("PrintWindow"));
        GdiFlush();
        return Result<ScreenImage>::ok(cut_surface(static_cast<const std::uint8_t*>(bits), width,
                                                   height, static_cast<std::size_t>(width) * 4,
                                                   rect));
    }

  private:
    HWND window_;
};

}  // namespace

std::string hresult_text(const char* what, HRESULT result) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return std::string(what) + " 失败 (" + code + ")";
}

Result<POINT> client_origin(HWND window) {
    POINT origin{0, 0};
    if (!ClientToScreen(window, &origin))
        return Result<POINT>::fail(last_error_text("ClientToScreen"));
    return Result<POINT>::ok(origin);
}

MadeCapture make_gdi_capture(HWND window) {
    return MadeCapture::ok(std::make_unique<GdiWindowCapture>(window));
}

MadeCapture make_print_window_capture(HWND window) {
    return MadeCapture::ok(std::make_unique<PrintWindowCapture>(window));
}

MadeCapture make_window_capture(CaptureMethod method, HWND window) {
    switch (method) {
        case CaptureMethod::Wgc:
            return make_wgc_capture(window);
        case CaptureMethod::DesktopDuplication:
            return make_duplication_capture(window);
        case CaptureMethod::PrintWindow:
            return make_print_window_capture(window);
        case CaptureMethod::Gdi:
        case CaptureMethod::Auto:
            break;
    }
    return make_gdi_capture(window);
}

Result<ScreenImage> gdi_capture(const ScreenRect& rect) {
    if (rect.width <= 0 || rect.height <= 0)
        return empty_rect_failure(rect);
    GdiCapture gdi;
    gdi.screen = GetDC(nullptr);
    if (!gdi.screen)
        return Result<ScreenImage>::fail(last_error_text("GetDC"));
    void* bits = nullptr;
    if (const Result<void> made = make_dib(gdi, gdi.screen, rect.width, rect.height, bits); !made)
        return Result<ScreenImage>::fail(made.error());
    // CAPTUREBLT includes layered windows, which some full-screen games use.
    if (!BitBlt(gdi.memory, 0, 0, rect.width, rect.height, gdi.screen, rect.left, rect.top,
                SRCCOPY | CAPTUREBLT)) {
        return Result<ScreenImage>::fail(last_error_text("BitBlt"));
    }
    GdiFlush();
    return Result<ScreenImage>::ok(dib_image(bits, rect.width, rect.height));
}

Result<ScreenImage> Win32Desktop::capture(const ScreenRect& rect) {
    return gdi_capture(rect);
}

// The primary monitor, as on X11 the default screen.
Result<ScreenImage> Win32Desktop::capture_screen() {
    return gdi_capture({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

}  // namespace tessera::platform::win32
