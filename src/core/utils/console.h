#pragma once

#include <string>

// Diagnostics for the console, one whole line per call so that lines of two
// threads never mix.
namespace tessera {

void console_line(const std::string& line);

// `value` with exactly `decimals` digits after the point.
std::string fixed(double value, int decimals);

}  // namespace tessera
