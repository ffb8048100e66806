#pragma once

#include <sstream>
#include <string>

// Diagnostics for the console, one whole line per call so that lines of two
// threads never mix. They go to the log file too (platform/log.h), at the
// level their leading tag names ("[调试]", "[信息]", "[警告]", "[错误]", or
// the English level names); information without one.
namespace tessera {

void console_line(const std::string& line);

// One console line built with <<, written whole when it goes out of scope:
// ConsoleLine() << "[信息] 已加载 " << n << " 条";
class ConsoleLine {
  public:
    ConsoleLine() = default;
    ConsoleLine(const ConsoleLine&) = delete;
    ConsoleLine& operator=(const ConsoleLine&) = delete;
    ~ConsoleLine() { console_line(text_.str()); }

    template <typename T>
    ConsoleLine& operator<<(const T& value) {
        text_ << value;
        return *this;
    }

  private:
    std::ostringstream text_;
};

// `value` with exactly `decimals` digits after the point.
std::string fixed(double value, int decimals);

}  // namespace tessera
