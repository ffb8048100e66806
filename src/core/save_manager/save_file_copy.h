#pragma once

#include <filesystem>
#include <string>

namespace tessera {

// Copies `source` over `target` through a temporary file beside the target,
// synced and then renamed over it, so that `target` is at every moment either
// its old content or the whole copy, even if the process dies half-way. The
// copy carries the source's modification time. Returns the system's
// description of a failure, empty on success; a failure (a full disk too)
// leaves `target` as it was.
std::string copy_file_whole(const std::filesystem::path& source,
                            const std::filesystem::path& target);

}  // namespace tessera
