// Windows.Graphics.Capture of the game window, through plain COM: a
// free-threaded frame pool polled for its newest frame, which is copied to a
// CPU texture and cut to the client area. It reads what the compositor
// shows of the window, so it works where BitBlt of a DirectX 12 window gives
// black: flip-model presentation and "optimizations for windowed games".
#include <d3d11.h>
#include <dwmapi.h>
#include <roapi.h>
#include <windows.h>
#include <winstring.h>

#include <algorithm>
#include <cwchar>

#include "platform/capture_geometry.h"
#include "platform/win32/win32_staging_texture.h"
#include "platform/win32/win32_window_capture.h"
#include "platform/win32/winrt_capture_interfaces.h"

namespace tessera::platform::win32 {
namespace {

namespace rt = winrt;

// The compositor sends a frame only when the window changed; the first one
// comes at once after the start, a little later on a busy system.
constexpr DWORD FIRST_FRAME_MS = 1000;
constexpr DWORD POLL_MS = 5;
constexpr INT32 POOL_BUFFERS = 2;

// WinRT wants its apartment on every thread that calls it; runs come on
// threads of their own, so each joins the multithreaded one once.
void join_winrt_apartment() {
    thread_local struct Apartment {
        HRESULT joined = RoInitialize(RO_INIT_MULTITHREADED);
        ~Apartment() {
            if (SUCCEEDED(joined))
                RoUninitialize();
        }
    } apartment;
    (void)apartment;
}

template <typename T>
HRESULT activation_factory(const wchar_t* class_name, REFIID iid, ComRef<T>& factory) {
    HSTRING_HEADER header;
    HSTRING name = nullptr;
    const HRESULT made = WindowsCreateStringReference(
        class_name, static_cast<UINT32>(std::wcslen(class_name)), &header, &name);
    if (FAILED(made))
        return made;
    return RoGetActivationFactory(name, iid, factory.put_void());
}

bool same_size(const rt::SizeInt32& a, const rt::SizeInt32& b) {
    return a.Width == b.Width && a.Height == b.Height;
}

// Where the frame's top-left lies on the screen. Windows 11 captures the
// DWM's extended frame bounds, Windows 10 the window rectangle with its
// invisible borders: the one of the frame's size is the right one.
POINT frame_origin(HWND window, const rt::SizeInt32& size) {
    RECT bounds{};
    const bool have_bounds = SUCCEEDED(
        DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds));
    RECT outer{};
    GetWindowRect(window, &outer);
    const auto fits = [&size](const RECT& r) {
        return r.right - r.left == size.Width && r.bottom - r.top == size.Height;
    };
    if (have_bounds && fits(bounds))
        return {bounds.left, bounds.top};
    if (fits(outer) || !have_bounds)
        return {outer.left, outer.top};
    return {bounds.left, bounds.top};
}

template <typename T>
void close_object(const ComRef<T>& object) {
    if (!object)
        return;
    ComRef<rt::IClosable> closable;
    // A session closed from another thread than its own may answer
    // RPC_E_WRONG_THREAD; it is released either way.
    if (SUCCEEDED(object.query(rt::IID_IClosable, closable)))
        closable->Close();
}

class WgcCapture : public WindowCapture {
  public:
    explicit WgcCapture(HWND window) : window_(window) {}
    WgcCapture(const WgcCapture&) = delete;
    WgcCapture& operator=(const WgcCapture&) = delete;

    ~WgcCapture() override {
        close_object(session_);
        close_object(pool_);
    }

    Result<void> start();
    Result<ScreenImage> grab(const ScreenRect& rect) override;

  private:
    // Takes the newest frame the pool holds into client_; false when it holds none.
    Result<bool> _take_newest();
    Result<void> _copy(rt::IDirect3D11CaptureFrame& frame);

    HWND window_;
    ComRef<ID3D11Device> device_;
    ComRef<ID3D11DeviceContext> context_;
    ComRef<rt::IDirect3DDevice> capture_device_;
    ComRef<rt::IGraphicsCaptureItem> item_;
    ComRef<rt::IDirect3D11CaptureFramePool> pool_;
    ComRef<rt::IGraphicsCaptureSession> session_;
    ComRef<ID3D11Texture2D> staging_;
    rt::SizeInt32 pool_size_{0, 0};
    ScreenImage client_;  // the client area of the newest frame
};

Result<void> WgcCapture::start() {
    const auto failed = [](const char* what, HRESULT result) {
        return Result<void>::fail(hresult_text(what, result));
    };
    join_winrt_apartment();
    ComRef<rt::IGraphicsCaptureSessionStatics> session_statics;
    HRESULT result = activation_factory(rt::CAPTURE_SESSION_CLASS,
                                        rt::IID_IGraphicsCaptureSessionStatics, session_statics);
    if (FAILED(result))
        return Result<void>::fail(hresult_text("RoGetActivationFactory", result) +
                                  "，系统不支持（需要 Windows 10 1903 或更新）");
    rt::Boolean supported = 0;
    if (FAILED(session_statics->IsSupported(&supported)) || !supported)
        return Result<void>::fail("系统报告不支持");

    result = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                               D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0, D3D11_SDK_VERSION,
                               device_.put(), nullptr, context_.put());
    if (FAILED(result))
        return failed("D3D11CreateDevice", result);
    ComRef<IDXGIDevice> dxgi_device;
    if (FAILED(result = device_.query(__uuidof(IDXGIDevice), dxgi_device)))
        return failed("IDXGIDevice", result);
    ComRef<IInspectable> inspectable;
    if (FAILED(result = CreateDirect3D11DeviceFromDXGIDevice(dxgi_device.get(), inspectable.put())))
        return failed("CreateDirect3D11DeviceFromDXGIDevice", result);
    if (FAILED(result = inspectable.query(rt::IID_IDirect3DDevice, capture_device_)))
        return failed("IDirect3DDevice", result);

    ComRef<rt::IGraphicsCaptureItemInterop> interop;
    if (FAILED(result = activation_factory(rt::CAPTURE_ITEM_CLASS,
                                           rt::IID_IGraphicsCaptureItemInterop, interop)))
        return failed("IGraphicsCaptureItemInterop", result);
    if (FAILED(result = interop->CreateForWindow(window_, rt::IID_IGraphicsCaptureItem,
                                                 item_.put_void())))
        return failed("CreateForWindow", result);
    if (FAILED(result = item_->get_Size(&pool_size_)))
        return failed("GraphicsCaptureItem.Size", result);

    ComRef<rt::IDirect3D11CaptureFramePoolStatics2> pool_statics;
    if (FAILED(result =
                   activation_factory(rt::FRAME_POOL_CLASS,
                                      rt::IID_IDirect3D11CaptureFramePoolStatics2, pool_statics)))
        return failed("Direct3D11CaptureFramePool", result);
    if (FAILED(result = pool_statics->CreateFreeThreaded(capture_device_.get(),
                                                         rt::PIXEL_FORMAT_B8G8R8A8, POOL_BUFFERS,
                                                         pool_size_, pool_.put())))
        return failed("CreateFreeThreaded", result);
    if (FAILED(result = pool_->CreateCaptureSession(item_.get(), session_.put())))
        return failed("CreateCaptureSession", result);
    // No cursor (2004 on), and no yellow border where the system lets us
    // (build 20348 on); older systems lack the interfaces and keep both.
    ComRef<rt::IGraphicsCaptureSession2> session2;
    if (SUCCEEDED(session_.query(rt::IID_IGraphicsCaptureSession2, session2)))
        session2->put_IsCursorCaptureEnabled(0);
    ComRef<rt::IGraphicsCaptureSession3> session3;
    if (SUCCEEDED(session_.query(rt::IID_IGraphicsCaptureSession3, session3)))
        session3->put_IsBorderRequired(0);
    if (FAILED(result = session_->StartCapture()))
        return failed("StartCapture", result);
    return Result<void>::ok();
}

Result<ScreenImage> WgcCapture::grab(const ScreenRect& rect) {
    join_winrt_apartment();
    Result<bool> taken = _take_newest();
    // Frames come only when the window changes: without a new one the last
    // is still what it shows. Only the very first is waited for.
    for (DWORD waited = 0; taken && !*taken && client_.bgrx.empty() && waited < FIRST_FRAME_MS;
         waited += POLL_MS) {
        Sleep(POLL_MS);
        taken = _take_newest();
    }
    if (!taken)
        return Result<ScreenImage>::fail(taken.error());
    if (client_.bgrx.empty())
        return Result<ScreenImage>::fail("1 秒内没有收到画面（窗口已最小化？）");
    return Result<ScreenImage>::ok(cut_surface(client_.bgrx.data(), client_.width, client_.height,
                                               static_cast<std::size_t>(client_.width) * 4, rect));
}

// The pool keeps at most POOL_BUFFERS frames; every one is closed at once, as
// a frame held stops the compositor from delivering the next.
Result<bool> WgcCapture::_take_newest() {
    ComRef<rt::IDirect3D11CaptureFrame> newest;
    for (;;) {
        ComRef<rt::IDirect3D11CaptureFrame> next;
        const HRESULT result = pool_->TryGetNextFrame(next.put());
        if (FAILED(result))
            return Result<bool>::fail(hresult_text("TryGetNextFrame", result));
        if (!next)
            break;
        close_object(newest);
        newest = std::move(next);
    }
    if (!newest)
        return Result<bool>::ok(false);
    const Result<void> copied = _copy(*newest.get());
    close_object(newest);
    if (!copied)
        return Result<bool>::fail(copied.error());
    return Result<bool>::ok(true);
}

Result<void> WgcCapture::_copy(rt::IDirect3D11CaptureFrame& frame) {
    const auto failed = [](const char* what, HRESULT result) {
        return Result<void>::fail(hresult_text(what, result));
    };
    rt::SizeInt32 content{0, 0};
    HRESULT result = frame.get_ContentSize(&content);
    if (FAILED(result))
        return failed("ContentSize", result);
    ComRef<rt::IDirect3DSurface> surface;
    if (FAILED(result = frame.get_Surface(surface.put())))
        return failed("Surface", result);
    ComRef<rt::IDirect3DDxgiInterfaceAccess> access;
    if (FAILED(result = surface.query(rt::IID_IDirect3DDxgiInterfaceAccess, access)))
        return failed("IDirect3DDxgiInterfaceAccess", result);
    ComRef<ID3D11Texture2D> texture;
    if (FAILED(result = access->GetInterface(__uuidof(ID3D11Texture2D), texture.put_void())))
        return failed("ID3D11Texture2D", result);

    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    if (FAILED(result = keep_staging_texture(device_.get(), desc, staging_)))
        return failed("CreateTexture2D", result);
    context_->CopyResource(staging_.get(), texture.get());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(result = context_->Map(staging_.get(), 0, D3D11_MAP_READ, 0, &mapped)))
        return failed("Map", result);

    // Beyond the content size the texture holds stale pixels of a larger
    // window.
    const int width = std::min<int>(static_cast<int>(desc.Width), content.Width);
    const int height = std::min<int>(static_cast<int>(desc.Height), content.Height);
    RECT client{};
    GetClientRect(window_, &client);
    const Result<POINT> origin = client_origin(window_);
    const POINT frame_at = frame_origin(window_, content);
    if (origin) {
        const ScreenRect area =
            client_rect_in_surface({frame_at.x, frame_at.y}, {origin->x, origin->y},
                                   {0, 0, client.right - client.left, client.bottom - client.top});
        client_ = cut_surface(static_cast<const std::uint8_t*>(mapped.pData), width, height,
                              mapped.RowPitch, area);
    }
    context_->Unmap(staging_.get(), 0);
    if (!origin)
        return Result<void>::fail(origin.error());

    // A resized window keeps the pool's old size: the next frames need a
    // pool of the new one.
    if (!same_size(content, pool_size_)) {
        pool_size_ = content;
        if (FAILED(result = pool_->Recreate(capture_device_.get(), rt::PIXEL_FORMAT_B8G8R8A8,
                                            POOL_BUFFERS, pool_size_)))
            return failed("Recreate", result);
    }
    return Result<void>::ok();
}

}  // namespace

MadeCapture make_wgc_capture(HWND window) {
    auto capture = std::make_unique<WgcCapture>(window);
    if (const Result<void> started = capture->start(); !started)
        return MadeCapture::fail(started.error());
    return MadeCapture::ok(std::move(capture));
}

}  // namespace tessera::platform::win32
