#include "core/utils/console.h"

#include <cstdio>
#include <iostream>
#include <mutex>

#include "platform/utf8.h"

namespace tessera {

// Every line of every thread goes out here, whole, one at a time. Through
// std::cout, so that a tool whose output is data (or a test reading the
// lines) can take them elsewhere by its stream buffer.
void console_line(const std::string& line) {
    static std::mutex one_line_at_a_time;
    // Lines often quote file contents or window titles; they must stay UTF-8.
    const std::string text = platform::sanitize_utf8(line) + "\n";
    const std::lock_guard lock(one_line_at_a_time);
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
}

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace tessera
