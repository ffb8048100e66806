// DXGI Desktop Duplication of the monitor that shows the game, cut to the
// client area: the way to read a game in exclusive full screen, which WGC
// and GDI may not see. What lies over the game shows too, as on the screen.
#include <d3d11.h>
#include <dxgi1_2.h>
#include <windows.h>

#include "platform/capture_geometry.h"
#include "platform/win32/win32_staging_texture.h"
#include "platform/win32/win32_window_capture.h"

namespace tessera::platform::win32 {
namespace {

// The first frame comes at once after the duplication is made; later ones
// only when the screen changed, so a short wait then means "unchanged".
constexpr UINT FIRST_FRAME_MS = 500;
constexpr UINT NEXT_FRAME_MS = 20;

std::string duplication_failure(HRESULT result) {
    std::string text = hresult_text("DuplicateOutput", result);
    switch (result) {
        case E_ACCESSDENIED:
            return text + "，当前桌面不允许复制（锁屏或安全桌面）";
        case DXGI_ERROR_UNSUPPORTED:
            return text + "，显卡或显示模式不支持（双显卡笔记本请让本程序用集成显卡运行）";
        case DXGI_ERROR_NOT_CURRENTLY_AVAILABLE:
            return text + "，已有太多程序在复制桌面";
        case DXGI_ERROR_SESSION_DISCONNECTED:
            return text + "，远程会话已断开";
        default:
            return text;
    }
}

class DuplicationCapture : public WindowCapture {
  public:
    explicit DuplicationCapture(HWND window) : window_(window) {}

    // Duplicates the output that shows the window now.
    Result<void> open();
    Result<ScreenImage> grab(const ScreenRect& rect) override;

  private:
    // Copies the next frame into staging_: S_OK, or DXGI_ERROR_WAIT_TIMEOUT
    // when none came, or the failure.
    HRESULT _acquire(UINT wait_ms);

    HWND window_;
    HMONITOR monitor_ = nullptr;
    POINT output_origin_{0, 0};
    ComRef<ID3D11Device> device_;
    ComRef<ID3D11DeviceContext> context_;
    ComRef<IDXGIOutputDuplication> duplication_;
    ComRef<ID3D11Texture2D> staging_;
    bool have_frame_ = false;
};

Result<void> DuplicationCapture::open() {
    duplication_.reset();
    staging_.reset();
    context_.reset();
    device_.reset();
    have_frame_ = false;
    monitor_ = MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);

    ComRef<IDXGIFactory1> factory;
    HRESULT result = CreateDXGIFactory1(__uuidof(IDXGIFactory1), factory.put_void());
    if (FAILED(result))
        return Result<void>::fail(hresult_text("CreateDXGIFactory1", result));
    ComRef<IDXGIAdapter1> adapter;
    ComRef<IDXGIOutput> output;
    DXGI_OUTPUT_DESC output_desc{};
    for (UINT a = 0; !output && factory->EnumAdapters1(a, adapter.put()) == S_OK; ++a) {
        for (UINT o = 0; adapter->EnumOutputs(o, output.put()) == S_OK; ++o) {
            if (SUCCEEDED(output->GetDesc(&output_desc)) && output_desc.Monitor == monitor_)
                break;
            output.reset();
        }
    }
    if (!output)
        return Result<void>::fail("没有找到显示游戏窗口的显示器输出");
    output_origin_ = {output_desc.DesktopCoordinates.left, output_desc.DesktopCoordinates.top};

    // The device must live on the adapter of the output it duplicates.
    if (FAILED(result =
                   D3D11CreateDevice(adapter.get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, nullptr, 0,
                                     D3D11_SDK_VERSION, device_.put(), nullptr, context_.put())))
        return Result<void>::fail(hresult_text("D3D11CreateDevice", result));
    ComRef<IDXGIOutput1> output1;
    if (FAILED(result = output.query(__uuidof(IDXGIOutput1), output1)))
        return Result<void>::fail(hresult_text("IDXGIOutput1", result));
    if (FAILED(result = output1->DuplicateOutput(device_.get(), duplication_.put())))
        return Result<void>::fail(duplication_failure(result));
    return Result<void>::ok();
}

HRESULT DuplicationCapture::_acquire(UINT wait_ms) {
    DXGI_OUTDUPL_FRAME_INFO info{};
    ComRef<IDXGIResource> resource;
    HRESULT result = duplication_->AcquireNextFrame(wait_ms, &info, resource.put());
    if (FAILED(result))
        return result;
    ComRef<ID3D11Texture2D> texture;
    result = resource.query(__uuidof(ID3D11Texture2D), texture);
    if (SUCCEEDED(result)) {
        D3D11_TEXTURE2D_DESC desc{};
        texture->GetDesc(&desc);
        result = keep_staging_texture(device_.get(), desc, staging_);
        if (SUCCEEDED(result))
            context_->CopyResource(staging_.get(), texture.get());
    }
    // The frame goes back at once; the copy is ours.
    duplication_->ReleaseFrame();
    if (SUCCEEDED(result))
        have_frame_ = true;
    return result;
}

Result<ScreenImage> DuplicationCapture::grab(const ScreenRect& rect) {
    // A window moved to another monitor needs that monitor's duplication.
    if (MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST) != monitor_) {
        if (const Result<void> opened = open(); !opened)
            return Result<ScreenImage>::fail(opened.error());
    }
    HRESULT acquired = _acquire(have_frame_ ? NEXT_FRAME_MS : FIRST_FRAME_MS);
    // A mode change, a full-screen switch or a desktop switch ends the
    // duplication: a new one is made and read once.
    if (acquired == DXGI_ERROR_ACCESS_LOST) {
        if (const Result<void> opened = open(); !opened)
            return Result<ScreenImage>::fail(opened.error());
        acquired = _acquire(FIRST_FRAME_MS);
    }
    // A wait without a frame: the screen did not change since the last one.
    if (FAILED(acquired) && acquired != DXGI_ERROR_WAIT_TIMEOUT)
        return Result<ScreenImage>::fail(hresult_text("AcquireNextFrame", acquired));
    if (!have_frame_)
        return Result<ScreenImage>::fail("0.5 秒内没有收到画面");

    const Result<POINT> origin = client_origin(window_);
    if (!origin)
        return Result<ScreenImage>::fail(origin.error());
    D3D11_TEXTURE2D_DESC desc{};
    staging_->GetDesc(&desc);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    const HRESULT result = context_->Map(staging_.get(), 0, D3D11_MAP_READ, 0, &mapped);
    if (FAILED(result))
        return Result<ScreenImage>::fail(hresult_text("Map", result));
    ScreenImage image = cut_surface(
        static_cast<const std::uint8_t*>(mapped.pData), static_cast<int>(desc.Width),
        static_cast<int>(desc.Height), mapped.RowPitch,
        client_rect_in_surface({output_origin_.x, output_origin_.y}, {origin->x, origin->y}, rect));
    context_->Unmap(staging_.get(), 0);
    return Result<ScreenImage>::ok(std::move(image));
}

}  // namespace

MadeCapture make_duplication_capture(HWND window) {
    auto capture = std::make_unique<DuplicationCapture>(window);
    if (const Result<void> opened = capture->open(); !opened)
        return MadeCapture::fail(opened.error());
    return MadeCapture::ok(std::move(capture));
}

}  // namespace tessera::platform::win32
