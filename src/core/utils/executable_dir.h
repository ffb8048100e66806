#pragma once

#include <filesystem>

namespace tessera {

// The directory of the running executable, symbolic links resolved.
std::filesystem::path executable_dir();

}  // namespace tessera
