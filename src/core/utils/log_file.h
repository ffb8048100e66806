#pragma once

#include <string>

#include "platform/log.h"

// The program's log file, data/logs/tessera.log below the application root:
// every console line and every line of a run, stamped, for a player to send
// along with a report of a problem.
namespace tessera {

inline constexpr const char* LOG_DIR = "data/logs";
inline constexpr const char* LOG_FILE_NAME = "tessera.log";

// The absolute path of the log folder (UTF-8); neither made nor checked.
std::string log_folder();

// From now on every line goes to the log file too; whoever starts the
// program calls it once. A folder or file that cannot be written costs one
// console line and nothing else.
void start_log_file(platform::LogFileLimits limits = {});

}  // namespace tessera
