#include "platform/log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/utf8.h"

namespace fs = std::filesystem;

namespace tessera::platform {
namespace {

struct LevelNames {
    LogLevel level;
    std::string_view name;
    std::string_view tag;  // the Chinese tag of console lines
};

constexpr LevelNames LEVELS[] = {
    {LogLevel::Debug, "DEBUG", "调试"},     {LogLevel::Info, "INFO", "信息"},
    {LogLevel::Success, "SUCCESS", "成功"}, {LogLevel::Warning, "WARNING", "警告"},
    {LogLevel::Error, "ERROR", "错误"},
};

// The longest name, so that the messages of the file start in one column.
constexpr std::size_t NAME_WIDTH = 7;

std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// "2026-12-17 19:40:01.123", local time.
std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long long millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::string stamp = text;
    stamp += '.';
    stamp += char('0' + millis / 100);
    stamp += char('0' + millis / 10 % 10);
    stamp += char('0' + millis % 10);
    return stamp;
}

// The tag in the brackets at the start of `line` and where its text ends,
// after indentation; empty without one.
std::string_view leading_tag(std::string_view line, std::size_t* end = nullptr) {
    const std::size_t open = line.find_first_not_of(" \t\r\n");
    if (open == std::string_view::npos || line[open] != '[')
        return {};
    const std::size_t close = line.find(']', open);
    if (close == std::string_view::npos)
        return {};
    if (end)
        *end = close + 1;
    return line.substr(open + 1, close - open - 1);
}

std::optional<LogLevel> level_named_by_tag(std::string_view tag) {
    for (const LevelNames& level : LEVELS) {
        if (tag == level.name || tag == level.tag)
            return level.level;
    }
    return std::nullopt;
}

// What the file shows of a console line: the level has its own column, so a
// tag at the very start that says the same goes, and so do the line breaks
// that only space the console out.
std::string_view file_text(LogLevel level, std::string_view line) {
    std::size_t end = 0;
    if (!line.empty() && line[0] == '[' && level_named_by_tag(leading_tag(line, &end)) == level) {
        line.remove_prefix(end);
        if (!line.empty() && line[0] == ' ')
            line.remove_prefix(1);
    }
    const std::size_t first = line.find_first_not_of("\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = line.find_last_not_of("\r\n");
    return line.substr(first, last - first + 1);
}

std::FILE* open_for_append(const fs::path& path) {
#ifdef _WIN32
    // The wide name: the folder may have any characters, Chinese ones too.
    return _wfopen(path.c_str(), L"ab");
#else
    return std::fopen(path.c_str(), "ab");
#endif
}

class Sink {
  public:
    void write(LogLevel level, std::string_view line, bool to_console) {
        const std::string text = sanitize_utf8(line);
        const std::lock_guard lock(mutex_);
        if (to_console)
            _console(text);
        if (file_)
            _file(level, text);
    }

    void open(const fs::path& path, LogFileLimits limits) {
        const std::lock_guard lock(mutex_);
        _close();
        path_ = path;
        limits_ = limits;
        std::error_code error;
        if (!path.parent_path().empty())
            fs::create_directories(path.parent_path(), error);
        if (error) {
            _report(error.message());
            return;
        }
        _open();
    }

    void close() {
        const std::lock_guard lock(mutex_);
        _close();
    }

  private:
    // Through std::cout, so that a tool whose output is data (or a test
    // reading the lines) can take them elsewhere by its stream buffer.
    void _console(std::string_view text) {
        const std::string whole = std::string(text) + '\n';
        std::cout.write(whole.data(), std::streamsize(whole.size()));
        std::cout.flush();
    }

    void _file(LogLevel level, std::string_view text) {
        std::string line = timestamp() + ' ';
        const std::string_view name = log_level_name(level);
        line += name;
        line.append(name.size() < NAME_WIDTH ? NAME_WIDTH - name.size() : 0, ' ');
        line += ' ';
        line += file_text(level, text);
        line += '\n';
        if (size_ > 0 && size_ + line.size() > rotate_at_)
            _rotate();
        if (!file_)
            return;
        errno = 0;
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
            std::fflush(file_) != 0) {
            _report(errno ? std::strerror(errno) : "写入失败");
            _close();
            return;
        }
        size_ += line.size();
    }

    void _open() {
        errno = 0;
        file_ = open_for_append(path_);
        if (!file_) {
            _report(errno ? std::strerror(errno) : "无法打开");
            return;
        }
        std::error_code error;
        const std::uintmax_t size = fs::file_size(path_, error);
        size_ = error ? 0 : size;
        rotate_at_ = limits_.max_bytes;
    }

    fs::path _numbered(int n) const {
        fs::path name = path_.stem();
        name += ".";
        name += std::to_string(n);
        name += path_.extension();
        return path_.parent_path() / name;
    }

    // Missing files in the chain are no error; a file another program holds
    // open (Windows refuses to rename it) leaves the chain as far as it got.
    void _rotate() {
        std::fclose(file_);
        file_ = nullptr;
        std::error_code error;
        if (limits_.kept_files < 1) {
            fs::remove(path_, error);
        } else {
            fs::remove(_numbered(limits_.kept_files), error);
            for (int n = limits_.kept_files - 1; n >= 1; --n)
                fs::rename(_numbered(n), _numbered(n + 1), error);
            fs::rename(path_, _numbered(1), error);
        }
        _open();
        // Not renamed: carry on in the full file rather than try again at
        // every line.
        if (file_ && size_ > 0)
            rotate_at_ = size_ + limits_.max_bytes;
    }

    void _close() {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
        size_ = 0;
    }

    // The console is the only place left to say it. Said once: the file is
    // given up, and nothing is written to it until the next opening.
    void _report(const std::string& why) {
        _console(sanitize_utf8("[警告] 无法写入日志文件 " + utf8_of(path_) + ": " + why +
                               "，日志只输出到控制台"));
    }

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    fs::path path_;
    LogFileLimits limits_;
    std::uintmax_t size_ = 0;
    std::uintmax_t rotate_at_ = 0;
};

// Never destroyed: a thread may still log while the program ends, and every
// line is on disk as soon as it is written.
Sink& sink() {
    static Sink* const instance = new Sink;
    return *instance;
}

}  // namespace

std::string_view log_level_name(LogLevel level) {
    for (const LevelNames& names : LEVELS) {
        if (names.level == level)
            return names.name;
    }
    return "INFO";
}

std::optional<LogLevel> parse_log_level(std::string_view name) {
    for (const LevelNames& names : LEVELS) {
        if (name == names.name)
            return names.level;
    }
    return std::nullopt;
}

std::optional<LogLevel> level_of_tag(std::string_view line) {
    const std::string_view tag = leading_tag(line);
    return tag.empty() ? std::nullopt : level_named_by_tag(tag);
}

void log_line(LogLevel level, std::string_view line) {
    sink().write(level, line, true);
}

void log_file_line(LogLevel level, std::string_view line) {
    sink().write(level, line, false);
}

void open_log_file(const fs::path& path, LogFileLimits limits) {
    sink().open(path, limits);
}

void close_log_file() {
    sink().close();
}

}  // namespace tessera::platform
