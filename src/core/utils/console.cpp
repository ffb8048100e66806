#include "core/utils/console.h"

#include <cstdio>

#include "platform/utf8.h"

namespace tessera {

void console_line(const std::string& line) {
    // Lines often quote file contents or window titles; they must stay UTF-8.
    std::string text = platform::sanitize_utf8(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace tessera
