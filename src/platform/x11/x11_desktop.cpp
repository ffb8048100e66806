#include "platform/x11/x11_desktop.h"

#include "platform/log.h"
#include "platform/x11/x11_focus.h"
#include "platform/x11/x11_windows.h"

namespace tessera::platform {

std::unique_ptr<Desktop> create_native_desktop() {
    return std::make_unique<x11::X11Desktop>();
}

}  // namespace tessera::platform

namespace tessera::platform::x11 {
namespace {

constexpr const char* CONNECTION_LOST = "与 X 服务器的连接已断开";

}  // namespace

// A result obtained while the server went away is not to be trusted.
template <typename T>
Result<T> X11Desktop::_checked(Result<T> result) const {
    if (connection_.lost())
        return Result<T>::fail(CONNECTION_LOST);
    return result;
}

X11Desktop::X11Desktop(bool allow_shm) : X11Desktop(CaptureOptions{.shm = allow_shm}) {}

X11Desktop::X11Desktop(CaptureOptions options) : options_(options) {}

// The capture and input objects use the display, so they go before it closes.
X11Desktop::~X11Desktop() {
    _drop_connection();
}

void X11Desktop::_drop_connection() {
    if (capture_ && connection_.lost())
        capture_->abandon();
    capture_.reset();
    input_.reset();
    watch_.reset();
    told_window_ = 0;
    if (connection_.lost())
        connection_.abandon();
}

bool X11Desktop::_connect() {
    if (connection_.lost())
        _drop_connection();
    if (capture_)
        return true;
    Display* display = connection_.display();
    if (!display)
        return false;
    capture_ = std::make_unique<X11Capture>(display, connection_.root(), options_);
    input_ = std::make_unique<X11Input>(display);
    watch_ = std::make_unique<WindowWatch>(display, connection_.root());
    return true;
}

Result<std::vector<WindowInfo>> X11Desktop::list_windows() {
    std::lock_guard lock(mutex_);
    if (!_connect())
        return Result<std::vector<WindowInfo>>::fail(connection_.error());
    return _checked(list_top_level_windows(connection_.display(), connection_.root()));
}

WindowHandle X11Desktop::find_window(const std::string& title) {
    std::lock_guard lock(mutex_);
    if (!_connect())
        return 0;
    const WindowHandle handle =
        find_top_level_window(connection_.display(), connection_.root(), title);
    return connection_.lost() ? 0 : handle;
}

Result<ClientRect> X11Desktop::get_client_rect(WindowHandle window) {
    std::lock_guard lock(mutex_);
    if (!_connect())
        return Result<ClientRect>::fail(connection_.error());
    return _checked(client_rect_of(connection_.display(), static_cast<Window>(window)));
}

Result<ScreenPoint> X11Desktop::client_to_screen(WindowHandle window, ScreenPoint point) {
    std::lock_guard lock(mutex_);
    if (!_connect())
        return Result<ScreenPoint>::fail(connection_.error());
    return _checked(translate_to_root(connection_.display(), connection_.root(),
                                      static_cast<Window>(window), point));
}

Result<ScreenImage> X11Desktop::capture(const ScreenRect& rect) {
    std::lock_guard lock(mutex_);
    if (!_connect())
        return Result<ScreenImage>::fail(connection_.error());
    return _checked(capture_->capture(rect));
}

Result<ScreenImage> X11Desktop::capture_window(WindowHandle window, const ScreenRect& rect) {
    std::lock_guard lock(mutex_);
    if (!_connect())
        return Result<ScreenImage>::fail(connection_.error());
    auto image = _checked(capture_->capture_window(static_cast<Window>(window), rect));
    _report_method();
    return image;
}

Result<void> X11Desktop::read_window(WindowHandle window, const ScreenRect& rect,
                                     const std::function<void(const PixelRows&)>& use) {
    std::lock_guard lock(mutex_);
    if (!_connect())
        return Result<void>::fail(connection_.error());
    const std::uint64_t generation = watch_->generation(static_cast<Window>(window));
    const auto read = capture_->read_window(static_cast<Window>(window), rect, generation, use);
    _report_method();
    if (connection_.lost())
        return Result<void>::fail(CONNECTION_LOST);
    return read;
}

bool X11Desktop::window_may_have_changed(WindowHandle window) {
    std::lock_guard lock(mutex_);
    if (!_connect())
        return true;
    const std::uint64_t generation = watch_->generation(static_cast<Window>(window));
    const bool changed = window != told_window_ || generation != told_generation_;
    told_window_ = window;
    told_generation_ = generation;
    return changed || connection_.lost();
}

void X11Desktop::_report_method() {
    if (!capture_ || capture_->method().empty() || capture_->method() == reported_method_)
        return;
    reported_method_ = capture_->method();
    log_line(LogLevel::Info, "[信息] 截图方式: " + reported_method_);
}

Result<ScreenImage> X11Desktop::capture_screen() {
    std::lock_guard lock(mutex_);
    if (!_connect())
        return Result<ScreenImage>::fail(connection_.error());
    const Screen* screen = DefaultScreenOfDisplay(connection_.display());
    return _checked(capture_->capture({0, 0, WidthOfScreen(screen), HeightOfScreen(screen)}));
}

bool X11Desktop::is_window_active(WindowHandle window) {
    std::lock_guard lock(mutex_);
    if (!_connect())
        return false;
    const bool active =
        is_active_window(connection_.display(), connection_.root(), static_cast<Window>(window));
    return active && !connection_.lost();
}

bool X11Desktop::press_key(const std::string& name) {
    std::lock_guard lock(mutex_);
    // A key that reached no server was not sent: a run must not count it.
    if (!_connect())
        return false;
    return input_->press_key(name) && !connection_.lost();
}

void X11Desktop::move_pointer(int x, int y) {
    std::lock_guard lock(mutex_);
    if (_connect())
        input_->move_pointer(x, y);
}

bool X11Desktop::left_click() {
    std::lock_guard lock(mutex_);
    return _connect() && input_->left_click() && !connection_.lost();
}

bool X11Desktop::using_shm() {
    std::lock_guard lock(mutex_);
    return _connect() && capture_->using_shm();
}

std::string X11Desktop::capture_method() {
    std::lock_guard lock(mutex_);
    return capture_ ? capture_->method() : std::string();
}

}  // namespace tessera::platform::x11
