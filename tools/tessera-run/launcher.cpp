// tessera-run on Linux: blocks the stop signals, then becomes the program
// beside it (tessera-run-core). Loading that program's libraries takes a
// tenth of a second or more before any of its code runs; a Ctrl-C in that
// time stays pending across exec and reaches its handler, instead of ending
// the program without its result line.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

int main(int, char** argv) {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigprocmask(SIG_BLOCK, &stops, nullptr);

    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "tessera-run: cannot find its own folder: %s\n", std::strerror(errno));
        return 2;
    }
    std::string core(self, size_t(length));
    core = core.substr(0, core.rfind('/') + 1) + "tessera-run-core";
    execv(core.c_str(), argv);
    std::fprintf(stderr, "tessera-run: cannot start %s: %s\n", core.c_str(), std::strerror(errno));
    return 2;
}
