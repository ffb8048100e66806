#include "support/xvfb_session.h"

#include <sys/prctl.h>

#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <memory>
#include <vector>

// Xlib last: its macros (None, Status, Bool) clash with Qt headers.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

namespace tessera::test {

void die_with_parent() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

void stop_process(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

namespace {

struct DisplayCloser {
    void operator()(Display* d) const {
        if (d)
            XCloseDisplay(d);
    }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr open_display(const std::string& name) {
    return DisplayPtr(XOpenDisplay(name.c_str()));
}

// A failed request on a window that vanished mid-walk must not abort the test.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

std::string window_title(Display* d, Window w) {
    const Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

std::optional<XWindowInfo> search(Display* d, Window w, const std::string& part) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable) {
        const std::string title = window_title(d, w);
        if (!title.empty() && title.find(part) != std::string::npos) {
            XWindowInfo info;
            info.id = w;
            info.title = title;
            info.width = attributes.width;
            info.height = attributes.height;
            Window child = 0;
            XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &info.x, &info.y, &child);
            return info;
        }
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return std::nullopt;
    std::vector<Window> list(children, children + n);
    if (children)
        XFree(children);
    for (Window c : list) {
        if (auto found = search(d, c, part))
            return found;
    }
    return std::nullopt;
}

}  // namespace

XvfbSession::XvfbSession(int width, int height) {
    server_.setProgram("Xvfb");
    // -displayfd 1: Xvfb chooses a free number and writes it to stdout once it
    // accepts connections, which is both the search and the readiness signal.
    server_.setArguments({"-displayfd", "1", "-screen", "0",
                          QString("%1x%2x24").arg(width).arg(height), "-nolisten", "tcp", "-ac",
                          "-noreset"});
    server_.setChildProcessModifier(die_with_parent);
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    if (!server_.waitForStarted(5000)) {
        error_ = "Xvfb 无法启动: " + server_.errorString().toStdString();
        return;
    }
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains('\n') && timer.elapsed() < 15000) {
        if (server_.state() == QProcess::NotRunning)
            break;
        server_.waitForReadyRead(200);
        out += server_.readAllStandardOutput();
    }
    const QByteArray number = out.trimmed();
    if (number.isEmpty()) {
        error_ = "Xvfb 未报告显示编号: " + server_.readAllStandardError().toStdString();
        server_.kill();
        server_.waitForFinished(2000);
        return;
    }
    const std::string name = QString(":%1").arg(QString::fromLatin1(number)).toStdString();
    if (!wait_until_open(name, 15000 - int(timer.elapsed()))) {
        server_.kill();
        server_.waitForFinished(2000);
    }
}

bool XSession::wait_until_open(const std::string& name, int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    do {
        if (open_display(name)) {
            display_ = name;
            return true;
        }
        QThread::msleep(50);
    } while (timer.elapsed() < timeout_ms);
    error_ = "X 服务器无响应: " + name;
    return false;
}

XvfbSession::~XvfbSession() {
    stop_process(server_);
}

QProcessEnvironment XSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display_));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

QImage XSession::grab() const {
    DisplayPtr d = open_display(display_);
    if (!d)
        return {};
    const Window root = DefaultRootWindow(d.get());
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d.get(), root, &attributes))
        return {};
    // XWayland refuses to read its root (BadMatch), which must not end the test.
    auto previous = XSetErrorHandler(ignore_x_error);
    XImage* image =
        XGetImage(d.get(), root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XSync(d.get(), False);
    XSetErrorHandler(previous);
    if (!image)
        return {};
    QImage result(attributes.width, attributes.height, QImage::Format_RGB888);
    for (int y = 0; y < attributes.height; ++y) {
        uchar* line = result.scanLine(y);
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            line[3 * x] = (pixel >> 16) & 0xff;
            line[3 * x + 1] = (pixel >> 8) & 0xff;
            line[3 * x + 2] = pixel & 0xff;
        }
    }
    XDestroyImage(image);
    return result;
}

bool XSession::run(const QString& program, const QStringList& args, int timeout_ms) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setChildProcessModifier(die_with_parent);
    process.start(program, args);
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::optional<XWindowInfo> find_x_window(const std::string& display,
                                         const std::string& title_part) {
    DisplayPtr d = open_display(display);
    if (!d)
        return std::nullopt;
    auto previous = XSetErrorHandler(ignore_x_error);
    auto found = search(d.get(), DefaultRootWindow(d.get()), title_part);
    XSync(d.get(), False);
    XSetErrorHandler(previous);
    return found;
}

XChildProcess::XChildProcess(const XSession& session) : session_(session) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setChildProcessModifier(die_with_parent);
}

XChildProcess::~XChildProcess() {
    stop();
}

bool XChildProcess::start(const QString& program, const QStringList& args) {
    process_.setProcessEnvironment(session_.environment());
    process_.start(program, args);
    return process_.waitForStarted(5000);
}

std::optional<XWindowInfo> XChildProcess::wait_for_window(const std::string& title_part,
                                                          int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeout_ms) {
        if (auto found = find_x_window(session_.display(), title_part))
            return found;
        if (!running())
            return std::nullopt;
        process_.waitForReadyRead(50);
        output_ += process_.readAll().toStdString();
    }
    return std::nullopt;
}

bool XChildProcess::wait_for_exit(int timeout_ms) {
    return !running() || process_.waitForFinished(timeout_ms);
}

bool XChildProcess::focus(const XWindowInfo& window) const {
    DisplayPtr d = open_display(session_.display());
    if (!d)
        return false;
    auto previous = XSetErrorHandler(ignore_x_error);
    XRaiseWindow(d.get(), window.id);
    XSetInputFocus(d.get(), window.id, RevertToPointerRoot, CurrentTime);
    XSync(d.get(), False);
    XSetErrorHandler(previous);
    return true;
}

void XChildProcess::stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    stop_process(process_);
    output_ += process_.readAll().toStdString();
}

std::string XChildProcess::output() {
    output_ += process_.readAll().toStdString();
    return output_;
}

}  // namespace tessera::test
