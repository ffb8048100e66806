// A write killed at a random moment leaves the settings file whole (old or
// new), and the next start removes the temporary file it left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "core/settings/settings.h"
#include "core/utils/json_file.h"
#include "core/user_files/user_files.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;

namespace {

class InterruptedWriteTest : public tessera::test::TempRootsTest {};

TEST_F(InterruptedWriteTest, KilledWritesLeaveAWholeFileAndNoLeftovers) {
    const fs::path data = app_root() / "data";
    fs::create_directories(data);
    const fs::path settings = data / "settings.json";
    write_text(data / "presets.json.backup", "{}");  // the import's copy is not a leftover
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause_us(20000, 150000);
    int leftovers_seen = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl(TESSERA_SETTINGS_WRITER, TESSERA_SETTINGS_WRITER, settings.c_str(), nullptr);
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";

        if (fs::exists(settings)) {
            const tessera::Result<tessera::Json> read = tessera::read_json_file(settings.string());
            ASSERT_TRUE(read) << "round " << round << ": " << read.error();
            EXPECT_EQ(read->size(), std::size(tessera::SETTING_KEYS)) << "the whole record";
        }
        for (const auto& entry : fs::directory_iterator(data)) {
            leftovers_seen += tessera::is_atomic_write_leftover(entry.path().filename().string(),
                                                                "settings.json");
        }
    }
    RecordProperty("leftovers_seen", leftovers_seen);
    tessera::remove_user_file_leftovers();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"presets.json.backup", "settings.json"}))
        << leftovers_seen << " leftovers were seen during the rounds";
}

}  // namespace
