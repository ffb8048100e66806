// The log sink: console lines as they always were, the same lines stamped in
// data/logs/tessera.log, the file turned over when full, and a file that
// cannot be written costing one console line and nothing else.
#include "platform/log.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

#include "core/utils/console.h"
#include "core/utils/log_file.h"
#include "support/console_capture.h"
#include "support/file_size_limit.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

using platform::LogLevel;

// "2026-12-17 19:40:01.123 WARNING " before each message.
constexpr std::size_t STAMP = 23;
constexpr std::size_t MESSAGE = STAMP + 1 + 7 + 1;

std::vector<std::string> lines_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string level_of(const std::string& file_line) {
    std::string level = file_line.substr(STAMP + 1, 7);
    return level.substr(0, level.find(' '));
}

class LogFileTest : public test::TempRootsTest {
  protected:
    void TearDown() override {
        platform::close_log_file();
        TempRootsTest::TearDown();
    }

    fs::path log_file(const std::string& name = "tessera.log") const {
        return app_root() / "data" / "logs" / name;
    }
};

TEST_F(LogFileTest, ConsoleLinesStayAsTheyWereAndTheFileGetsTimeLevelAndText) {
    struct Case {
        const char* line;
        const char* console;  // without the line break
        const char* level;
        const char* file;
    };
    const Case cases[] = {
        {"[警告] 未知按键: f13", "[警告] 未知按键: f13", "WARNING", "未知按键: f13"},
        {"[INFO] 开始清理...", "[INFO] 开始清理...", "INFO", "开始清理..."},
        {"[错误]截图失败", "[错误]截图失败", "ERROR", "截图失败"},
        {"[调试] 判断结果: 已勾选", "[调试] 判断结果: 已勾选", "DEBUG", "判断结果: 已勾选"},
        {"[SUCCESS] 清理已完成", "[SUCCESS] 清理已完成", "SUCCESS", "清理已完成"},
        // An indented line keeps its indentation and its tag, at the tag's level.
        {"  [调试] 保存图像: a.png", "  [调试] 保存图像: a.png", "DEBUG",
         "  [调试] 保存图像: a.png"},
        {"[结果] 筛选成功", "[结果] 筛选成功", "INFO", "[结果] 筛选成功"},
        {"正在加载OCR模型...", "正在加载OCR模型...", "INFO", "正在加载OCR模型..."},
        {"[警告 未闭合", "[警告 未闭合", "INFO", "[警告 未闭合"},
        // The empty line above it spaces the console out; the file has a column for the level.
        {"\n[筛选模式] normal", "\n[筛选模式] normal", "INFO", "[筛选模式] normal"},
        {"标题 \xff\xfe 乱码", "标题 \xEF\xBF\xBD\xEF\xBF\xBD 乱码", "INFO",
         "标题 \xEF\xBF\xBD\xEF\xBF\xBD 乱码"},
    };
    // Local time, in a zone that is nobody's UTC.
    const char* saved_zone = std::getenv("TZ");
    const std::string saved = saved_zone ? saved_zone : "";
    setenv("TZ", "CST-8", 1);
    tzset();
    start_log_file();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString before =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        test::ConsoleCapture console;
        console_line(c.line);
        EXPECT_EQ(console.take(), std::string(c.console) + "\n");
        const QString after =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        const std::vector<std::string> lines = lines_of(log_file());
        ASSERT_FALSE(lines.empty());
        const std::string& line = lines.back();
        ASSERT_GE(line.size(), MESSAGE);
        EXPECT_TRUE(
            std::regex_match(line.substr(0, MESSAGE),
                             std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [A-Z ]{7} )")))
            << line;
        const QString stamp = QString::fromStdString(line.substr(0, STAMP));
        EXPECT_TRUE(before <= stamp && stamp <= after)
            << line << " is not between " << before.toStdString() << " and " << after.toStdString();
        EXPECT_EQ(level_of(line), c.level);
        EXPECT_EQ(line.substr(MESSAGE), c.file);
    }
    EXPECT_EQ(lines_of(log_file()).size(), std::size(cases)) << "one file line per console line";
    if (saved_zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(LogFileTest, AFullFileTurnsOverKeepingTheNewestFilesInOrder) {
    constexpr std::uintmax_t LIMIT = 400;
    start_log_file({LIMIT, 3});
    constexpr int LINES = 60;
    {
        const test::ConsoleCapture console;
        for (int i = 0; i < LINES; ++i)
            console_line("[信息] 第 " + std::to_string(100 + i) + " 行，填满日志文件");
    }

    EXPECT_FALSE(fs::exists(log_file("tessera.4.log"))) << "only three older files are kept";
    std::vector<int> numbers;
    for (const char* name : {"tessera.3.log", "tessera.2.log", "tessera.1.log", "tessera.log"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(log_file(name)));
        const std::vector<std::string> lines = lines_of(log_file(name));
        ASSERT_FALSE(lines.empty());
        const std::uintmax_t size = fs::file_size(log_file(name));
        EXPECT_LE(size, LIMIT);
        if (std::string(name) != "tessera.log") {
            EXPECT_GT(size + lines.back().size() + 1, LIMIT) << "turned over before it was full";
        }
        for (const std::string& line : lines)
            numbers.push_back(std::stoi(line.substr(line.find("第 ") + 4)));
    }
    EXPECT_GT(numbers.front(), 100) << "the oldest lines are dropped";
    EXPECT_EQ(numbers.back(), 100 + LINES - 1);
    for (std::size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1) << "no line lost or repeated across the files";
}

// A start appends to the file of the last one, and turns it over first when
// it is already full.
TEST_F(LogFileTest, TheLastStartsFileIsContinuedOrTurnedOverWhenFull) {
    constexpr std::uintmax_t LIMIT = 400;
    struct Case {
        const char* name;
        std::size_t old_bytes;
        bool turned_over;
    };
    const Case cases[] = {{"room left", 100, false}, {"full", 450, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(log_file().parent_path());
        const std::string old(c.old_bytes - 1, 'o');
        write_text(log_file(), old + "\n");
        start_log_file({LIMIT, 3});
        {
            const test::ConsoleCapture console;
            console_line("[信息] 新的一次启动");
        }
        platform::close_log_file();
        const std::vector<std::string> lines = lines_of(log_file());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().substr(MESSAGE), "新的一次启动");
        if (c.turned_over) {
            EXPECT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines_of(log_file("tessera.1.log")), std::vector<std::string>{old});
        } else {
            EXPECT_EQ(lines.front(), old);
            EXPECT_FALSE(fs::exists(log_file("tessera.1.log")));
        }
    }
}

TEST_F(LogFileTest, AFileThatCannotBeWrittenIsSaidOnceAndTheConsoleGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::optional<std::uint64_t> size_limit;
    };
    const Case cases[] = {
        {"the data folder is a file", [this] { write_text(app_root() / "data", "x"); }, {}},
        {"the log file is a folder", [this] { fs::create_directories(log_file()); }, {}},
        // The first line fits below the limit, the second does not.
        {"the disk fills up", [] {}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(app_root() / "data");
        c.spoil();
        std::string console;
        {
            std::optional<test::FileSizeLimit> limit;
            if (c.size_limit)
                limit.emplace(*c.size_limit);
            test::ConsoleCapture capture;
            start_log_file();
            for (const char* line : {"[信息] 第一行", "[警告] 第二行", "[错误] 第三行"})
                console_line(line);
            console = capture.take();
        }
        for (const char* line : {"[信息] 第一行\n", "[警告] 第二行\n", "[错误] 第三行\n"})
            EXPECT_NE(console.find(line), std::string::npos) << console;
        const std::string notice = "[警告] 无法写入日志文件 " + log_file().string() + ": ";
        const std::size_t said = console.find(notice);
        EXPECT_NE(said, std::string::npos) << console;
        EXPECT_EQ(console.find(notice, said + 1), std::string::npos) << "said once: " << console;
        EXPECT_NE(console.find("，日志只输出到控制台\n", said), std::string::npos) << console;
        if (c.size_limit) {
            const std::vector<std::string> lines = lines_of(log_file());
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front().substr(MESSAGE), "第一行");
            EXPECT_EQ(read_text(log_file()).find("第三行"), std::string::npos)
                << "no more writes after the failed one";
        }
        platform::close_log_file();
    }
}

TEST_F(LogFileTest, LinesOfTwoThreadsNeverMix) {
    start_log_file();
    constexpr int EACH = 400;
    const std::string a(300, 'a');
    const std::string b(300, 'b');
    test::ConsoleCapture capture;
    std::thread first([&] {
        for (int i = 0; i < EACH; ++i)
            platform::log_line(LogLevel::Info, a);
    });
    std::thread second([&] {
        for (int i = 0; i < EACH; ++i)
            platform::log_file_line(LogLevel::Warning, b);
    });
    first.join();
    second.join();
    const std::string console = capture.take();
    EXPECT_EQ(console.size(), EACH * (a.size() + 1)) << "the file-only lines stay off the console";

    const std::vector<std::string> lines = lines_of(log_file());
    ASSERT_EQ(lines.size(), std::size_t(2 * EACH));
    for (const std::string& line : lines) {
        const std::string level = level_of(line);
        ASSERT_TRUE((level == "INFO" && line.substr(MESSAGE) == a) ||
                    (level == "WARNING" && line.substr(MESSAGE) == b))
            << line;
    }
}

}  // namespace
}  // namespace tessera
