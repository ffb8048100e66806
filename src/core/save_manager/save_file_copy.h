#pragma once

#include <filesystem>
#include <string>

#include "core/utils/result.h"

namespace tessera {

// Copies `source` over `target` through a temporary file beside the target,
// synced and then renamed over it, so that `target` is at every moment either
// its old content or the whole copy, even if the process dies half-way. The
// copy carries the source's modification time. A failure carries the
// system's description of it and (a full disk too) leaves `target` as it was.
Result<void> copy_file_whole(const std::filesystem::path& source,
                             const std::filesystem::path& target);

}  // namespace tessera
