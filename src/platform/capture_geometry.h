#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/desktop.h"

// The arithmetic between a captured surface (a window's frame, a monitor)
// and the client rectangle a caller asks for. Every rectangle is in physical
// pixels: the process is per-monitor DPI aware, so at 125 % or 150 % the
// window, its client area and the surface are all measured in the same
// pixels and nothing is scaled here.
namespace tessera::platform {

// `rect` of the client area (client coordinates) in the surface's own
// pixels, the surface's top-left lying at `surface_origin` on the screen and
// the client origin at `client_origin`.
ScreenRect client_rect_in_surface(ScreenPoint surface_origin, ScreenPoint client_origin,
                                  const ScreenRect& rect);

// Exactly `rect` of a surface of `width` x `height` pixels (B, G, R, X,
// rows `pitch` bytes apart); the parts outside the surface come back black.
ScreenImage cut_surface(const std::uint8_t* pixels, int width, int height, std::size_t pitch,
                        const ScreenRect& rect);

}  // namespace tessera::platform
