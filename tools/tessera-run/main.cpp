// tessera-run: a cleaning or shop run from the command line, built the way
// the pages build them, for trying the automation against the game or the
// simulator without the window. Developer tool; not part of the app.
#ifdef _WIN32
#include <windows.h>
#endif

#include <QGuiApplication>
#include <iostream>
#include <string>
#include <vector>

#include "core/utils/log_file.h"
#include "run_command.h"

namespace {

int usage() {
    std::cerr << "usage: tessera-run clean --mode normal|deepnight --cleaning sell|favorite "
                 "--max N [--allow-favorited] [--require-three] [--sell-everything] [--preview | "
                 "--keep FILE]\n"
                 "       tessera-run shop --mode normal|deepnight --version new|old "
                 "--stop-currency N [--sl-target N] [--require-three] [--sell-everything]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tessera::run_tool::install_stop_signals();
    // The options are ASCII; only they are read from argv.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The pictures of failed screen checks draw their captions with Qt's
    // fonts, which want a GUI application; offscreen, as the run itself
    // talks to the desktop directly. Windows' own platform opens no window
    // unless asked and is the one the release folder carries.
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);  // the lines are UTF-8
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
#else
    int qt_argc = 3;
    char platform_flag[] = "-platform";
    char platform_name[] = "offscreen";
    char* qt_argv[] = {argv[0], platform_flag, platform_name, nullptr};
#endif
    // After the code page: the line that says it cannot be written is UTF-8 too.
    tessera::start_log_file();
    const QGuiApplication qt(qt_argc, qt_argv);
    if (args.empty())
        return usage();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    int code = 2;
    if (args[0] == "clean")
        code = tessera::run_tool::run_clean(rest);
    else if (args[0] == "shop")
        code = tessera::run_tool::run_shop(rest);
    return code == 2 ? usage() : code;
}
