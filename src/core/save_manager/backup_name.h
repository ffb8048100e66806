#pragma once

#include <string>

#include "core/utils/result.h"

namespace tessera {

// A backup name with each of < > : / \ | ? * and " replaced by "_".
std::string clean_backup_name(const std::string& name);

// Fails, saying why, when `name` (cleaned) cannot name a backup file: an empty
// name or one of only dots and spaces (".", "..", "   "), control characters
// (NUL included) and the device names Windows reserves ("CON", "PRN", "AUX",
// "NUL", "CONIN$", "CONOUT$", "COM0".."COM9", "LPT0".."LPT9" and COM or LPT
// with ¹ ² ³), in any case and with or without an extension, which no file
// there can carry. A backup without a name takes the time stamp before this check.
Result<void> check_backup_name(const std::string& name);

}  // namespace tessera
