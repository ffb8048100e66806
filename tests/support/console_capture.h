#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace tessera::test {

// For as long as it lives, what the program writes to std::cout (every
// console line) is kept here instead, in memory: a file size limit or a
// full disk do not reach it.
class ConsoleCapture {
  public:
    ConsoleCapture() : previous_(std::cout.rdbuf(text_.rdbuf())) {}
    ~ConsoleCapture() { std::cout.rdbuf(previous_); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // What came so far; taking it starts afresh.
    std::string take() {
        std::string text = text_.str();
        text_.str({});
        return text;
    }

  private:
    std::ostringstream text_;
    std::streambuf* previous_;
};

}  // namespace tessera::test
