#pragma once

#include <d3d11.h>

#include "platform/win32/win32_window_capture.h"

namespace tessera::platform::win32 {

// A texture the CPU can read, of `source`'s size and format, for the copy of
// a captured frame: the one kept in `staging`, made anew only when the
// source changed (a resize, another monitor's mode).
inline HRESULT keep_staging_texture(ID3D11Device* device, const D3D11_TEXTURE2D_DESC& source,
                                    ComRef<ID3D11Texture2D>& staging) {
    if (staging) {
        D3D11_TEXTURE2D_DESC kept{};
        staging->GetDesc(&kept);
        if (kept.Width == source.Width && kept.Height == source.Height &&
            kept.Format == source.Format)
            return S_OK;
    }
    D3D11_TEXTURE2D_DESC wanted = source;
    wanted.Usage = D3D11_USAGE_STAGING;
    wanted.BindFlags = 0;
    wanted.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    wanted.MiscFlags = 0;
    wanted.MipLevels = 1;
    wanted.ArraySize = 1;
    return device->CreateTexture2D(&wanted, nullptr, staging.put());
}

}  // namespace tessera::platform::win32
