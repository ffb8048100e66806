#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

// The one way out for the program's diagnostic lines, from the desktop back
// ends up to the window: each line goes whole to the console and, once the
// program has opened it, to the log file. Lines of two threads never mix.
namespace tessera::platform {

// X11's headers define Success as a macro; the back ends include them first.
#pragma push_macro("Success")
#undef Success
enum class LogLevel { Debug, Info, Success, Warning, Error };
#pragma pop_macro("Success")

// "DEBUG", "INFO", "SUCCESS", "WARNING", "ERROR": the names the runs' log
// lines carry.
std::string_view log_level_name(LogLevel level);
// The level of such a name; absent for any other text.
std::optional<LogLevel> parse_log_level(std::string_view name);

// The level a line names with its leading tag: "[警告] ...", "[WARNING] ..."
// and so on for every level, after any indentation; absent without one.
std::optional<LogLevel> level_of_tag(std::string_view line);

// `line` on the console as it stands (std::cout, invalid UTF-8 replaced), and
// in the log file, when one is open, with the time and `level` in front.
void log_line(LogLevel level, std::string_view line);
// The same for the log file alone: a line the caller shows elsewhere itself,
// such as a run's line on its page.
void log_file_line(LogLevel level, std::string_view line);

struct LogFileLimits {
    // Past this size the file becomes "<name>.1<ext>", the older ones shift
    // to .2, .3, ... and the oldest beyond `kept_files` is dropped.
    std::uintmax_t max_bytes = 1024 * 1024;
    int kept_files = 3;
};

// From now on every line goes to `path` too, appended, with its folder made
// when missing. Never throws: a folder or file that cannot be written is said
// in one console line, and the console goes on alone. Opening again closes
// the file open before.
void open_log_file(const std::filesystem::path& path, LogFileLimits limits = {});
// Lines go to the console alone again.
void close_log_file();

}  // namespace tessera::platform
