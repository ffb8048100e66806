#include "platform/capture_geometry.h"

#include <algorithm>
#include <cstring>

namespace tessera::platform {

ScreenRect client_rect_in_surface(ScreenPoint surface_origin, ScreenPoint client_origin,
                                  const ScreenRect& rect) {
    return {client_origin.x - surface_origin.x + rect.left,
            client_origin.y - surface_origin.y + rect.top, rect.width, rect.height};
}

ScreenImage cut_surface(const std::uint8_t* pixels, int width, int height, std::size_t pitch,
                        const ScreenRect& rect) {
    ScreenImage out;
    out.width = std::max(0, rect.width);
    out.height = std::max(0, rect.height);
    out.bgrx.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    const int left = std::max(0, rect.left);
    const int right = std::min(width, rect.left + out.width);
    if (right <= left)
        return out;
    const std::size_t row_bytes = static_cast<std::size_t>(right - left) * 4;
    for (int y = std::max(0, rect.top); y < std::min(height, rect.top + out.height); ++y) {
        std::memcpy(
            &out.bgrx[(static_cast<std::size_t>(y - rect.top) * out.width + (left - rect.left)) *
                      4],
            pixels + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(left) * 4,
            row_bytes);
    }
    return out;
}

}  // namespace tessera::platform
