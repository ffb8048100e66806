#include "platform/x11/x11_capture.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/log.h"
#include "platform/x11/x11_connection.h"

namespace tessera::platform::x11 {
namespace {

int shift_of(unsigned long mask) {
    return mask ? std::countr_zero(mask) : 0;
}

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

bool has_screen_layout(const XImage& image) {
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
           image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

void copy_ximage(const XImage& image, ScreenImage& out, int dx, int dy) {
    const bool native = has_screen_layout(image);
    const std::size_t row_bytes = std::size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* dst = out.bgrx.data() + (std::size_t(dy + y) * out.width + dx) * 4;
        if (native) {
            // Every 24- and 32-bit visual on a little-endian machine: already
            // B, G, R, X in memory.
            std::memcpy(dst, image.data + std::size_t(y) * image.bytes_per_line, row_bytes);
            continue;
        }
        const int rs = shift_of(image.red_mask);
        const int gs = shift_of(image.green_mask);
        const int bs = shift_of(image.blue_mask);
        const auto scale = [](unsigned long value, unsigned long mask, int shift) {
            const unsigned long max = mask >> shift;
            return static_cast<std::uint8_t>(max ? (value * 255 + max / 2) / max : 0);
        };
        for (int x = 0; x < image.width; ++x, dst += 4) {
            const unsigned long p = XGetPixel(const_cast<XImage*>(&image), x, y);
            dst[0] = scale((p & image.blue_mask) >> bs, image.blue_mask, bs);
            dst[1] = scale((p & image.green_mask) >> gs, image.green_mask, gs);
            dst[2] = scale((p & image.red_mask) >> rs, image.red_mask, rs);
            dst[3] = 0;
        }
    }
}

X11Capture::X11Capture(Display* display, Window root, CaptureOptions options)
    : display_(display), root_(root), options_(options) {
    shm_usable_ = options_.shm && XShmQueryExtension(display_);
    drawable_shm_usable_ = shm_usable_;
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 2;
    // Naming a window's pixmap came with version 0.2.
    has_composite_ = options_.composite &&
                     XCompositeQueryExtension(display_, &event_base, &error_base) &&
                     XCompositeQueryVersion(display_, &major, &minor) && (major > 0 || minor >= 2);
}

X11Capture::~X11Capture() {
    _release_segment();
}

Result<ScreenImage> X11Capture::capture(const ScreenRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) {
        return Result<ScreenImage>::fail("截图区域为空 (" + size_text(rect.width, rect.height) +
                                         ")");
    }
    ScreenImage out;
    out.width = rect.width;
    out.height = rect.height;
    out.bgrx.assign(static_cast<std::size_t>(rect.width) * rect.height * 4, 0);

    // X refuses reads outside the root, so read the visible part and leave the
    // rest black, as a GDI copy of an off-screen area comes out.
    const Screen* screen = DefaultScreenOfDisplay(display_);
    const int left = std::max(rect.left, 0);
    const int top = std::max(rect.top, 0);
    const int right = std::min(rect.left + rect.width, WidthOfScreen(screen));
    const int bottom = std::min(rect.top + rect.height, HeightOfScreen(screen));
    if (right <= left || bottom <= top)
        return Result<ScreenImage>::ok(std::move(out));

    const ScreenRect visible{left, top, right - left, bottom - top};
    const std::string error = _grab_root(visible, out, left - rect.left, top - rect.top);
    if (!error.empty())
        return Result<ScreenImage>::fail(error);
    return Result<ScreenImage>::ok(std::move(out));
}

std::string X11Capture::_grab_root(const ScreenRect& rect, ScreenImage& out, int dx, int dy) {
    if (shm_usable_) {
        const std::string error = _grab_shm(root_, rect, out, dx, dy);
        if (error.empty()) {
            method_ = "根窗口 (XShm)";
            return {};
        }
        log_line(LogLevel::Warning, "[警告] 共享内存截图失败，改用 XGetImage: " + error);
        shm_usable_ = false;
    }
    const std::string error = _grab_plain(root_, nullptr, rect, out, dx, dy);
    if (error.empty())
        method_ = "根窗口 (XGetImage)";
    return error;
}

bool X11Capture::_shm_get(Drawable drawable, const ScreenRect& rect) {
    // The segment may be larger than this rectangle. The server packs the rows
    // for the width it is asked for, so the stride must follow that width too.
    segment_width_ = shm_image_->width;
    segment_height_ = shm_image_->height;
    segment_stride_ = shm_image_->bytes_per_line;
    const int pad = shm_image_->bitmap_pad;
    shm_image_->width = rect.width;
    shm_image_->height = rect.height;
    shm_image_->bytes_per_line =
        (rect.width * shm_image_->bits_per_pixel + pad - 1) / pad * (pad / 8);
    const unsigned long masks[3] = {shm_image_->red_mask, shm_image_->green_mask,
                                    shm_image_->blue_mask};
    const Bool ok = XShmGetImage(display_, drawable, shm_image_, rect.left, rect.top, AllPlanes);
    // Xlib takes the masks from the drawable's visual, and a pixmap has none;
    // its pixels are laid out as the segment's visual says.
    if (shm_image_->red_mask == 0 && shm_image_->green_mask == 0 && shm_image_->blue_mask == 0) {
        shm_image_->red_mask = masks[0];
        shm_image_->green_mask = masks[1];
        shm_image_->blue_mask = masks[2];
    }
    return ok;
}

void X11Capture::_restore_segment() {
    shm_image_->width = segment_width_;
    shm_image_->height = segment_height_;
    shm_image_->bytes_per_line = segment_stride_;
}

std::string X11Capture::_grab_shm(Drawable drawable, const ScreenRect& rect, ScreenImage& out,
                                  int dx, int dy) {
    if (!_ensure_segment(rect.width, rect.height))
        return "无法创建共享内存段";
    ErrorTrap trap(display_);
    const Bool ok = _shm_get(drawable, rect);
    const std::string error = trap.check();
    if (ok && error.empty())
        copy_ximage(*shm_image_, out, dx, dy);
    _restore_segment();
    if (!ok || !error.empty())
        return error.empty() ? "XShmGetImage 失败" : error;
    return {};
}

std::string X11Capture::_grab_plain(Drawable drawable, Visual* visual, const ScreenRect& rect,
                                    ScreenImage& out, int dx, int dy) {
    ErrorTrap trap(display_);
    XImage* image = XGetImage(display_, drawable, rect.left, rect.top, rect.width, rect.height,
                              AllPlanes, ZPixmap);
    const std::string error = trap.check();
    if (!image)
        return error.empty() ? "XGetImage 失败" : error;
    // A pixmap has no visual, so its image comes without colour masks.
    if (visual && image->red_mask == 0 && image->green_mask == 0 && image->blue_mask == 0) {
        image->red_mask = visual->red_mask;
        image->green_mask = visual->green_mask;
        image->blue_mask = visual->blue_mask;
    }
    copy_ximage(*image, out, dx, dy);
    XDestroyImage(image);
    return {};
}

// The segment is kept between frames and made anew only when a larger one is
// needed; attaching it costs more than a frame's copy.
bool X11Capture::_ensure_segment(int width, int height) {
    if (shm_image_ && shm_image_->width >= width && shm_image_->height >= height)
        return true;
    _release_segment();
    const int screen = DefaultScreen(display_);
    shm_image_ =
        XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen),
                        ZPixmap, nullptr, &segment_, width, height);
    if (!shm_image_)
        return false;
    segment_.shmid =
        shmget(IPC_PRIVATE, std::size_t(shm_image_->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        _release_segment();
        return false;
    }
    segment_.shmaddr = shm_image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
        segment_.shmaddr = shm_image_->data = nullptr;
        _release_segment();
        return false;
    }
    segment_.readOnly = False;
    ErrorTrap trap(display_);
    const Bool attached = XShmAttach(display_, &segment_);
    // A server on another machine (or one that refuses the segment) fails here.
    const bool ok = attached && trap.check().empty();
    // Marked for removal now, so it disappears with the last detach even if
    // the process dies.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!ok) {
        segment_.shmid = -1;  // already removed; do not detach from the server
        shmdt(segment_.shmaddr);
        segment_.shmaddr = nullptr;
        shm_image_->data = nullptr;
        XDestroyImage(shm_image_);
        shm_image_ = nullptr;
        return false;
    }
    return true;
}

void X11Capture::abandon() {
    if (!shm_image_)
        return;
    if (segment_.shmaddr)
        shmdt(segment_.shmaddr);  // already marked for removal: this frees it
    shm_image_->data = nullptr;
    XDestroyImage(shm_image_);  // frees the structure only; no request is sent
    shm_image_ = nullptr;
    segment_ = {};
}

void X11Capture::_release_segment() {
    if (!shm_image_)
        return;
    if (segment_.shmaddr) {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        shmdt(segment_.shmaddr);
        if (segment_.shmid >= 0)
            shmctl(segment_.shmid, IPC_RMID, nullptr);
    }
    shm_image_->data = nullptr;
    XDestroyImage(shm_image_);
    shm_image_ = nullptr;
    segment_ = {};
}

}  // namespace tessera::platform::x11
