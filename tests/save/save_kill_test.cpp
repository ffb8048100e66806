// A restore or backup killed at any moment leaves every file whole.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "core/save_manager/save_manager.h"
#include "support/save_fixture.h"

namespace fs = std::filesystem;

namespace {

class SaveKillTest : public tessera::test::SaveStoreTest {};

// Different sizes and bytes, so a truncated or mixed file matches neither.
std::string content(char fill, std::size_t size) {
    std::string bytes(size, fill);
    for (std::size_t i = 0; i < size; i += 4096) {
        bytes[i] = char(i / 4096);
    }
    return bytes;
}

TEST_F(SaveKillTest, SaveAndBackupsAreAlwaysWholeOldOrWholeNew) {
    const std::string a = content('A', 6 << 20), b = content('B', 4 << 20);
    write_file(save_file(ALICE), a);
    write_file(backup_file(ALICE, "a"), a);
    write_file(backup_file(ALICE, "b"), b);
    const std::set<fs::path> known = {save_file(ALICE), save_file(ALICE).string() + ".bak",
                                      backup_file(ALICE, "a"), backup_file(ALICE, "b"),
                                      backup_file(ALICE, "churn")};
    const auto whole = [&](const fs::path& path) {
        QFile file(QString::fromStdString(path.string()));
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray bytes = file.readAll();
        return std::string_view(bytes.constData(), bytes.size()) == a ||
               std::string_view(bytes.constData(), bytes.size()) == b;
    };

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_ms(0, 200);
    int interrupted = 0, operations = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess child;
        child.start(TESSERA_SAVE_CHURN_PATH,
                    {QString::fromStdString(app_root().string()), ALICE,
                     QString::fromStdString(backup_file(ALICE, "a").string()),
                     QString::fromStdString(backup_file(ALICE, "b").string())});
        ASSERT_TRUE(child.waitForReadyRead(10000)) << child.readAllStandardError().toStdString();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
        child.kill();  // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.readAllStandardError().toStdString(), "");
        const QByteArray said = child.readAllStandardOutput();
        ASSERT_TRUE(said.startsWith("ready\n")) << said.toStdString();
        // Killed between a "begin" and its "end": inside an operation.
        interrupted += said.endsWith("begin\n");
        operations += said.count("end\n");

        EXPECT_TRUE(fs::exists(save_file(ALICE)));
        for (const fs::path& path : known) {
            if (fs::exists(path)) {
                EXPECT_TRUE(whole(path)) << path;
            }
        }
        EXPECT_EQ(fs::file_size(backup_file(ALICE, "a")), a.size()) << "a source is never written";
        EXPECT_EQ(fs::file_size(backup_file(ALICE, "b")), b.size());
        // The temporary file of an interrupted copy is never taken for a backup.
        for (const tessera::BackupEntry& backup :
             tessera::SaveManager(steam_dir().string()).get_backups(ALICE)) {
            EXPECT_TRUE(known.contains(backup.path)) << backup.path;
        }
        // Where temporary files have names, a killed copy leaves one behind.
        for (const fs::path& folder : {save_file(ALICE).parent_path(), backup_folder(ALICE)}) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (!known.contains(entry.path())) {
                    fs::remove(entry.path());
                }
            }
        }
    }
    EXPECT_GT(interrupted, 10) << "too few kills landed inside an operation to prove anything";
    EXPECT_GE(operations, 5) << "the child hardly got to work";
}

}  // namespace
