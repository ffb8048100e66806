#pragma once

#include <filesystem>

namespace tessera::test {

// An installed build in `root`: a copy of `executable` with the checkout's
// shipped data and models linked beside it, so everything the program writes
// goes below `root`, never into the checkout. Returns the copy's path.
std::filesystem::path make_installed_layout(const std::filesystem::path& root,
                                            const std::filesystem::path& executable);

}  // namespace tessera::test
