#pragma once

#include <string>

namespace tessera {

// A backup name with each of < > : / \ | ? * and " replaced by "_".
std::string clean_backup_name(const std::string& name);

// Why `name` (cleaned) cannot name a backup file, empty when it can: control
// characters (NUL included) and the device names Windows reserves ("CON",
// "PRN", "AUX", "NUL", "COM1".."COM9", "LPT1".."LPT9"), in any case and with
// or without an extension, which no file there can carry.
std::string backup_name_problem(const std::string& name);

}  // namespace tessera
