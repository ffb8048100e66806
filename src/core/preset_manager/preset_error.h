#pragma once

#include <stdexcept>
#include <string>

namespace tessera {

// A refused preset change. what() is the Chinese text the pages show as is.
class PresetError : public std::runtime_error {
  public:
    explicit PresetError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tessera
