#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/desktop.h"

// The ways of reading a window's client area that a run can choose from, one
// class each (win32_capture.cpp: GDI and PrintWindow; win32_wgc_capture.cpp;
// win32_duplication_capture.cpp). A run's start makes the chosen one, and its
// looks read through it.
namespace tessera::platform::win32 {

class WindowCapture {
  public:
    virtual ~WindowCapture() = default;
    // Exactly `rect` of the client area, in client coordinates; parts outside
    // what the method sees come back black.
    virtual Result<ScreenImage> grab(const ScreenRect& rect) = 0;
};

using MadeCapture = Result<std::unique_ptr<WindowCapture>>;

MadeCapture make_wgc_capture(HWND window);
MadeCapture make_duplication_capture(HWND window);
MadeCapture make_gdi_capture(HWND window);
MadeCapture make_print_window_capture(HWND window);
MadeCapture make_window_capture(CaptureMethod method, HWND window);

// "CreateForWindow 失败 (0x80070057)"
std::string hresult_text(const char* what, HRESULT result);
// The client area's top-left on the screen; absent for a window that is gone.
Result<POINT> client_origin(HWND window);

// Holds one COM reference and releases it; the WinRT interfaces of the WGC
// capture have no __uuidof, so QueryInterface is called with their IIDs.
template <typename T>
class ComRef {
  public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    ~ComRef() { reset(); }

    void reset() {
        if (p_)
            p_->Release();
        p_ = nullptr;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For the out-parameter of a call that hands over a reference.
    T** put() {
        reset();
        return &p_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

    template <typename U>
    HRESULT query(REFIID iid, ComRef<U>& out) const {
        return p_->QueryInterface(iid, out.put_void());
    }

  private:
    T* p_ = nullptr;
};

}  // namespace tessera::platform::win32
