// Window captures of X11Capture: the window's Composite pixmap, its own
// drawable, the root as the last resort.
#include <X11/extensions/Xcomposite.h>

#include <algorithm>

#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_windows.h"

namespace tessera::platform::x11 {
namespace {

// `rect` shifted by (ox, oy) and cut to a `width` x `height` area; `dx`, `dy`
// say where the kept part starts inside `rect`. False when nothing is left.
bool clip(const ScreenRect& rect, int ox, int oy, int width, int height, ScreenRect& kept, int& dx,
          int& dy) {
    const int left = std::max(rect.left + ox, 0);
    const int top = std::max(rect.top + oy, 0);
    const int right = std::min(rect.left + ox + rect.width, width);
    const int bottom = std::min(rect.top + oy + rect.height, height);
    if (right <= left || bottom <= top)
        return false;
    kept = {left, top, right - left, bottom - top};
    dx = left - (rect.left + ox);
    dy = top - (rect.top + oy);
    return true;
}

ScreenImage black_image(const ScreenRect& rect) {
    ScreenImage out;
    out.width = rect.width;
    out.height = rect.height;
    out.bgrx.assign(static_cast<std::size_t>(rect.width) * rect.height * 4, 0);
    return out;
}

bool contains(const ScreenRect& outer, const ScreenRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

}  // namespace

Result<void> X11Capture::read_window(Window window, const ScreenRect& rect,
                                     std::uint64_t generation,
                                     const std::function<void(const PixelRows&)>& use) {
    if (plan_ && plan_->window == window && plan_->generation == generation &&
        drawable_shm_usable_ && contains(plan_->readable, rect)) {
        if (_read_planned(*plan_, rect, use).empty())
            return Result<void>::ok();
    }
    plan_.reset();
    found_.reset();
    const auto image = capture_window(window, rect);
    if (!image)
        return Result<void>::fail(image.error());
    if (found_ && found_->window == window) {
        plan_ = found_;
        plan_->generation = generation;
    }
    use({image->width, image->height, std::size_t(image->width) * 4, image->bgrx.data()});
    return Result<void>::ok();
}

// One trap for the whole read: each trap costs the server round trips, more
// than naming the pixmap does.
std::string X11Capture::_read_planned(const Plan& plan, const ScreenRect& rect,
                                      const std::function<void(const PixelRows&)>& use) {
    if (!_ensure_segment(rect.width, rect.height))
        return "无法创建共享内存段";
    ErrorTrap trap(display_);
    // A pixmap named once would keep showing the picture of the moment a
    // compositor stopped redirecting the window; named at every read, it never does.
    const Pixmap pixmap = plan.frame ? XCompositeNameWindowPixmap(display_, plan.frame) : 0;
    const Drawable drawable = plan.frame ? pixmap : plan.window;
    const Bool ok =
        _shm_get(drawable, {rect.left + plan.dx, rect.top + plan.dy, rect.width, rect.height});
    if (pixmap)
        XFreePixmap(display_, pixmap);
    std::string error = trap.check();
    if (ok && error.empty()) {
        if (has_screen_layout(*shm_image_)) {
            use({rect.width, rect.height, std::size_t(shm_image_->bytes_per_line),
                 reinterpret_cast<const std::uint8_t*>(shm_image_->data)});
        } else {
            converted_.width = rect.width;
            converted_.height = rect.height;
            converted_.bgrx.resize(std::size_t(rect.width) * rect.height * 4);
            copy_ximage(*shm_image_, converted_, 0, 0);
            use({rect.width, rect.height, std::size_t(rect.width) * 4, converted_.bgrx.data()});
        }
    } else if (error.empty()) {
        error = "XShmGetImage 失败";
    }
    _restore_segment();
    return error;
}

Result<ScreenImage> X11Capture::capture_window(Window window, const ScreenRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) {
        return Result<ScreenImage>::fail("截图区域为空 (" + std::to_string(rect.width) + "x" +
                                         std::to_string(rect.height) + ")");
    }
    ScreenImage out = black_image(rect);
    if (options_.composite && has_composite_ && _from_composite(window, rect, out))
        return Result<ScreenImage>::ok(std::move(out));
    if (options_.window && _from_drawable(window, rect, out))
        return Result<ScreenImage>::ok(std::move(out));

    const auto origin = translate_to_root(display_, root_, window, {rect.left, rect.top});
    if (!origin)
        return Result<ScreenImage>::fail(origin.error());
    return capture({origin->x, origin->y, rect.width, rect.height});
}

// Compositors redirect top-level windows (frames included) into pixmaps of
// their own; the frame's pixmap holds the client at its place in the frame,
// covered or not. A window nobody redirects has no pixmap (BadMatch), and
// redirecting it ourselves would change how the game is presented.
bool X11Capture::_from_composite(Window window, const ScreenRect& rect, ScreenImage& out) {
    XWindowAttributes attributes;
    int ox = 0;
    int oy = 0;
    Pixmap pixmap = 0;
    Window frame = 0;
    {
        // Traps do not nest: this one ends before the read sets its own.
        ErrorTrap trap(display_);
        frame = top_level_ancestor(display_, root_, window);
        Window child = 0;
        if (frame == 0 || !XGetWindowAttributes(display_, frame, &attributes) ||
            attributes.map_state != IsViewable ||
            !XTranslateCoordinates(display_, window, frame, 0, 0, &ox, &oy, &child) ||
            !trap.check().empty()) {
            return false;
        }
        pixmap = XCompositeNameWindowPixmap(display_, frame);
        if (!trap.check().empty())
            return false;
    }
    // The pixmap spans the frame with its border.
    const int border = attributes.border_width;
    ScreenRect kept;
    int dx = 0;
    int dy = 0;
    bool ok = true;
    if (clip(rect, ox + border, oy + border, attributes.width + 2 * border,
             attributes.height + 2 * border, kept, dx, dy)) {
        ok = _read_drawable(pixmap, attributes.visual, kept, out, dx, dy).empty();
    }
    XFreePixmap(display_, pixmap);
    if (!ok)
        return false;
    method_ =
        std::string("Composite 窗口像素图 (") + (drawable_shm_usable_ ? "XShm" : "XGetImage") + ")";
    const int dx_frame = ox + border;
    const int dy_frame = oy + border;
    found_ =
        Plan{window,
             0,
             frame,
             dx_frame,
             dy_frame,
             {-dx_frame, -dy_frame, attributes.width + 2 * border, attributes.height + 2 * border}};
    return true;
}

// X refuses a window read that reaches past the screen's edge, so only the
// part on the screen is read; the rest stays black, as on the root.
bool X11Capture::_from_drawable(Window window, const ScreenRect& rect, ScreenImage& out) {
    XWindowAttributes attributes;
    int x = 0;
    int y = 0;
    {
        ErrorTrap trap(display_);
        Window child = 0;
        if (!XGetWindowAttributes(display_, window, &attributes) ||
            attributes.map_state != IsViewable ||
            !XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child) ||
            !trap.check().empty()) {
            return false;
        }
    }
    const Screen* screen = DefaultScreenOfDisplay(display_);
    // The window's own area, cut to the screen, in window coordinates.
    const int left = std::max(0, -x);
    const int top = std::max(0, -y);
    const int right = std::min(attributes.width, WidthOfScreen(screen) - x);
    const int bottom = std::min(attributes.height, HeightOfScreen(screen) - y);
    ScreenRect kept;
    int dx = 0;
    int dy = 0;
    if (right > left && bottom > top &&
        clip(rect, -left, -top, right - left, bottom - top, kept, dx, dy)) {
        kept.left += left;
        kept.top += top;
        if (!_read_drawable(window, attributes.visual, kept, out, dx, dy).empty())
            return false;
    }
    method_ = std::string("窗口自身画面 (") + (drawable_shm_usable_ ? "XShm" : "XGetImage") + ")";
    found_ =
        Plan{window, 0, 0, 0, 0, {left, top, std::max(0, right - left), std::max(0, bottom - top)}};
    return true;
}

std::string X11Capture::_read_drawable(Drawable drawable, Visual* visual, const ScreenRect& rect,
                                       ScreenImage& out, int dx, int dy) {
    if (drawable_shm_usable_) {
        if (_grab_shm(drawable, rect, out, dx, dy).empty())
            return {};
        // Some servers refuse shared memory for windows but not for the root:
        // when the plain read works where the shared one failed, keep to it.
        const std::string error = _grab_plain(drawable, visual, rect, out, dx, dy);
        if (error.empty())
            drawable_shm_usable_ = false;
        return error;
    }
    return _grab_plain(drawable, visual, rect, out, dx, dy);
}

}  // namespace tessera::platform::x11
