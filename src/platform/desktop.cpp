#include "platform/desktop.h"

#include <chrono>
#include <thread>

namespace tessera::platform {

void Desktop::wait(double seconds) {
    if (seconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

}  // namespace tessera::platform
