#pragma once

#include <filesystem>
#include <string>

#include "core/utils/result.h"

// The store works only on regular files directly inside an account's save or
// backup folder: a symbolic link planted there, or a path handed in that
// leads elsewhere, must never be read, listed or written through. Each check
// fails with the reason for the player.
namespace tessera {

// `folder` is not a link and, when it exists, a folder.
Result<void> check_store_folder(const std::filesystem::path& folder);

// `file` is not a link and, when it exists, a regular file.
Result<void> check_store_file(const std::filesystem::path& file);

// `file` passes check_store_file, exists, and stands directly inside
// `folder` (which passes check_store_folder), whatever way the path is spelt.
Result<void> check_file_directly_in(const std::filesystem::path& file,
                                    const std::filesystem::path& folder);

}  // namespace tessera
