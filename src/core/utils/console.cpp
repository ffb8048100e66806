#include "core/utils/console.h"

#include <cstdio>

#include "platform/log.h"

namespace tessera {

// The lines carry their level in their own tag ("[警告] ..."); a line
// without one is information.
void console_line(const std::string& line) {
    platform::log_line(platform::level_of_tag(line).value_or(platform::LogLevel::Info), line);
}

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace tessera
