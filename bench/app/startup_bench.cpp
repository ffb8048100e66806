// Time from process start to the main window being mapped on the X server,
// while the OCR engine loads on its worker thread. Runs the real executable
// from a throwaway installed layout on a throwaway Xvfb.
// clang-format off
// Qt before Xlib: Xlib's macros (Status, Bool) break Qt's headers.
#include <QTemporaryDir>
#include "support/installed_layout.h"
#include "support/xvfb_session.h"

#include <X11/Xlib.h>
// clang-format on
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const WINDOW_TITLE = "Tessera Bot v2.0.0";

bool is_main_window(Display* display, Window window) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) {
        return false;
    }
    const bool match = std::strcmp(name, WINDOW_TITLE) == 0;
    XFree(name);
    return match;
}

void BM_ProcessStartToWindowShown(benchmark::State& state) {
    tessera::test::XvfbSession server(1400, 900);
    if (!server.ok()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    Display* display = XOpenDisplay(server.display().c_str());
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const std::string display_env = "DISPLAY=" + server.display();

    for (auto _ : state) {
        QTemporaryDir dir;
        const std::string executable =
            tessera::test::make_installed_layout(dir.path().toStdString(), TESSERA_BOT_EXECUTABLE)
                .string();
        char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
        char* envp[] = {
            const_cast<char*>(display_env.c_str()), const_cast<char*>("QT_QPA_PLATFORM=xcb"),
            // A desktop session has its bus already; without this,
            // the time of starting a bus daemon would be measured.
            const_cast<char*>("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"), nullptr};

        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv, envp) != 0) {
            state.SkipWithError("could not start tessera-bot");
            break;
        }
        for (;;) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && is_main_window(display, event.xmap.window)) {
                break;
            }
        }
        const auto shown = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());

        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    XCloseDisplay(display);
}

}  // namespace

BENCHMARK(BM_ProcessStartToWindowShown)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
