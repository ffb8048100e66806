#include "fake_desktop.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <sstream>

namespace tessera::test {

using platform::Result;

platform::WindowHandle FakeDesktop::add_window(const std::string& title, int left, int top,
                                               int width, int height, const std::string& program) {
    const platform::WindowHandle handle = windows.size() + 100;
    windows.push_back({title, {left, top, width, height}, handle, program});
    handles.emplace(title, handle);
    clients[handle] = {{0, 0, width, height}, {left, top}};
    return handle;
}

std::vector<std::string> FakeDesktop::inputs() const {
    std::vector<std::string> out;
    double waited = 0.0;  // waits in a row, as one pause
    const auto flush = [&] {
        if (waited > 0.0) {
            std::ostringstream entry;
            entry << "wait " << std::round(waited * 100.0) / 100.0;
            out.push_back(entry.str());
            waited = 0.0;
        }
    };
    for (const auto& e : journal) {
        if (e.rfind("capture", 0) == 0)
            continue;
        if (e.rfind("wait ", 0) == 0) {
            waited += std::stod(e.substr(5));
            continue;
        }
        flush();
        out.push_back(e);
    }
    flush();
    return out;
}

int FakeDesktop::count(const std::string& entry) const {
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}

Result<std::vector<platform::WindowInfo>> FakeDesktop::list_windows() {
    if (!list_error.empty())
        return Result<std::vector<platform::WindowInfo>>::fail(list_error);
    return Result<std::vector<platform::WindowInfo>>::ok(windows);
}

platform::WindowHandle FakeDesktop::find_window(const std::string& title) {
    const auto it = handles.find(title);
    return it == handles.end() ? 0 : it->second;
}

Result<platform::ClientRect> FakeDesktop::get_client_rect(platform::WindowHandle window) {
    const auto it = clients.find(window);
    if (it == clients.end())
        return Result<platform::ClientRect>::fail("无效的窗口句柄");
    return Result<platform::ClientRect>::ok(it->second.rect);
}

Result<platform::ScreenPoint> FakeDesktop::client_to_screen(platform::WindowHandle window,
                                                            platform::ScreenPoint point) {
    const auto it = clients.find(window);
    if (it == clients.end())
        return Result<platform::ScreenPoint>::fail("无效的窗口句柄");
    return Result<platform::ScreenPoint>::ok(
        {it->second.origin.x + point.x, it->second.origin.y + point.y});
}

Result<platform::ScreenImage> FakeDesktop::capture(const platform::ScreenRect& rect) {
    std::ostringstream entry;
    entry << "capture " << rect.left << "," << rect.top << "," << rect.width << "," << rect.height;
    journal.push_back(entry.str());
    if (!capture_error.empty())
        return Result<platform::ScreenImage>::fail(capture_error);
    if (rect.width <= 0 || rect.height <= 0)
        return Result<platform::ScreenImage>::fail("截图区域为空");
    cv::Mat screen = cv::Mat::zeros(screen_height, screen_width, CV_8UC3);
    if (paint)
        paint(screen);
    cv::Mat out = cv::Mat::zeros(rect.height, rect.width, CV_8UC3);
    const cv::Rect wanted(rect.left, rect.top, rect.width, rect.height);
    const cv::Rect visible = wanted & cv::Rect(0, 0, screen_width, screen_height);
    if (visible.area() > 0) {
        screen(visible).copyTo(out(visible - wanted.tl()));
    }
    cv::cvtColor(out, out, cv::COLOR_BGR2BGRA);
    platform::ScreenImage image;
    image.width = rect.width;
    image.height = rect.height;
    image.bgrx.assign(out.data, out.data + out.total() * 4);
    return Result<platform::ScreenImage>::ok(std::move(image));
}

Result<platform::ScreenImage> FakeDesktop::capture_screen() {
    return capture({0, 0, screen_width, screen_height});
}

bool FakeDesktop::is_window_active(platform::WindowHandle window) {
    return !active_window || *active_window == window;
}

bool FakeDesktop::press_key(const std::string& name) {
    journal.push_back("key " + name);
    if (on_key)
        on_key(name);
    return true;
}

void FakeDesktop::move_pointer(int x, int y) {
    pointer_x = x;
    pointer_y = y;
    journal.push_back("move " + std::to_string(x) + "," + std::to_string(y));
}

bool FakeDesktop::left_click() {
    journal.push_back("click " + std::to_string(pointer_x) + "," + std::to_string(pointer_y));
    if (on_click)
        on_click(pointer_x, pointer_y);
    return true;
}

void FakeDesktop::wait(double seconds) {
    std::ostringstream entry;
    entry << "wait " << seconds;
    journal.push_back(entry.str());
    if (on_wait)
        on_wait();
}

platform::CaptureChoice FakeDesktop::choose_capture(platform::WindowHandle window,
                                                    platform::CaptureMethod wanted) {
    capture_asked.push_back(wanted);
    return capture_choice ? *capture_choice : Desktop::choose_capture(window, wanted);
}

platform::Result<void> FakeDesktop::check_input_reaches(platform::WindowHandle window) {
    if (!input_refusal.empty())
        return platform::Result<void>::fail(input_refusal);
    return Desktop::check_input_reaches(window);
}

}  // namespace tessera::test
