#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace tessera::test {

TestXServer::TestXServer(int width, int height, std::vector<std::string> extra_args) {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    std::vector<std::string> args = {
        "Xvfb",      "-displayfd", std::to_string(fds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return;
    }
    pid_ = pid;

    // Xvfb writes the display number once it accepts connections.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&pfd, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
        return;
    display_name_ = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) {
        had_display_ = true;
        previous_display_ = old;
    }
    setenv("DISPLAY", display_name_.c_str(), 1);
}

TestXServer::~TestXServer() {
    if (had_display_) {
        setenv("DISPLAY", previous_display_.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    stop();
}

void TestXServer::stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

TestWindow::TestWindow(int x, int y, int width, int height, Window parent, int border) {
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    if (parent == 0)
        parent = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, parent, x, y, width, height, border, 0, 0);
    XSelectInput(display_, window_, ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask);
}

TestWindow::~TestWindow() {
    if (display_)
        XCloseDisplay(display_);
}

void TestWindow::set_net_wm_name(const std::string& bytes) {
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    XSync(display_, False);
}

void TestWindow::set_wm_class(const std::string& instance, const std::string& class_name) {
    std::string instance_copy = instance, class_copy = class_name;
    XClassHint hint{instance_copy.data(), class_copy.data()};
    XSetClassHint(display_, window_, &hint);
    XSync(display_, False);
}

void TestWindow::set_wm_name_latin1(const std::string& bytes) {
    XChangeProperty(display_, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    XSync(display_, False);
}

void TestWindow::set_wm_state(long state) {
    const Atom wm_state = XInternAtom(display_, "WM_STATE", False);
    const long data[2] = {state, 0};
    XChangeProperty(display_, window_, wm_state, wm_state, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data), 2);
    XSync(display_, False);
}

void TestWindow::map() {
    XMapWindow(display_, window_);
    XSync(display_, False);
    // Without a window manager the window is viewable at once; wait for the
    // first expose so that drawing afterwards reaches the screen.
    XEvent event;
    for (int i = 0; i < 100; ++i) {
        if (XCheckTypedWindowEvent(display_, window_, Expose, &event))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TestWindow::unmap() {
    XUnmapWindow(display_, window_);
    XSync(display_, False);
}

void TestWindow::destroy() {
    XDestroyWindow(display_, window_);
    XSync(display_, False);
}

void TestWindow::fill(int x, int y, int width, int height, unsigned long rgb) {
    GC gc = XCreateGC(display_, window_, 0, nullptr);
    XSetForeground(display_, gc, rgb);  // 24-bit TrueColor: the pixel is 0xRRGGBB
    XFillRectangle(display_, window_, gc, x, y, width, height);
    XFreeGC(display_, gc);
    XSync(display_, False);
}

void set_root_windows(const char* property, const std::vector<Window>& windows) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Atom name = XInternAtom(display, property, False);
    if (windows.empty()) {
        XDeleteProperty(display, DefaultRootWindow(display), name);
    } else {
        XChangeProperty(display, DefaultRootWindow(display), name, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(windows.data()),
                        static_cast<int>(windows.size()));
    }
    XCloseDisplay(display);
}

void set_window_title(const std::string& display_name, unsigned long window,
                      const std::string& title) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display)
        return;
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XCloseDisplay(display);
}

}  // namespace tessera::test
