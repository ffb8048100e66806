// Backups, restores, renames and deletes, with their messages and their files.
#include <gtest/gtest.h>

#include <QDateTime>
#include <regex>

#include "core/save_manager/save_manager.h"
#include "core/utils/path_text.h"
#include "core/utils/paths.h"
#include "support/save_fixture.h"

namespace fs = std::filesystem;
using tessera::BackupEntry;
using tessera::SaveInfo;
using tessera::SaveManager;
using tessera::SaveResult;

namespace {

constexpr std::int64_t SAVED_AT = 1740839107;  // 2025-03-01 14:25:07 UTC

class SaveStoreOperationsTest : public tessera::test::SaveStoreTest {
  protected:
    void SetUp() override {
        SaveStoreTest::SetUp();
        write_login_file(tessera::test::login_file({{ALICE, {{"PersonaName", "Alice"}}}}));
    }

    SaveManager store() const { return SaveManager(steam_dir().string()); }

    void write_save(const std::string& bytes, std::int64_t modified = SAVED_AT) const {
        write_file(save_file(ALICE), bytes, modified);
    }

    std::vector<std::string> listed(const SaveManager& s) const {
        std::vector<std::string> names;
        for (const BackupEntry& backup : s.get_backups(ALICE)) {
            names.push_back(backup.display_name);
        }
        return names;
    }
};

// The line the page shows for `result`, success or not.
std::string shown(const SaveResult& result) {
    return result ? *result : result.error();
}

void expect_result(const SaveResult& result, bool success, const std::string& message) {
    EXPECT_EQ(bool(result), success) << shown(result);
    EXPECT_EQ(shown(result), message);
}

void expect_failure_starting(const SaveResult& result, const std::string& prefix) {
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with(prefix) && result.error().size() > prefix.size())
        << result.error();
}

TEST_F(SaveStoreOperationsTest, BackupCopiesTheSaveWithItsTime) {
    SaveManager s = store();
    expect_result(s.backup_save(ALICE, "boss"), false, "存档文件不存在");
    EXPECT_FALSE(fs::exists(backup_folder(ALICE)));

    write_save("save bytes");
    expect_result(s.backup_save(ALICE, "boss"), true, "备份成功: boss");
    EXPECT_EQ(read_text(backup_file(ALICE, "boss")), "save bytes");
    EXPECT_EQ(modified_seconds(backup_file(ALICE, "boss")), SAVED_AT);

    write_save("newer bytes", SAVED_AT + 60);
    expect_result(s.backup_save(ALICE, "boss"), false, "已存在同名备份: boss");
    EXPECT_EQ(read_text(backup_file(ALICE, "boss")), "save bytes") << "the first backup is kept";
    EXPECT_EQ(modified_seconds(backup_file(ALICE, "boss")), SAVED_AT);

    const SaveInfo info = s.get_save_info(ALICE);
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.size, 11u);
    EXPECT_EQ(
        info.modified_time,
        QDateTime::fromSecsSinceEpoch(SAVED_AT + 60).toString("yyyy-MM-dd HH:mm:ss").toStdString());
}

TEST_F(SaveStoreOperationsTest, BackupNamesAreCleanedAndStayInTheAccountsFolder) {
    write_save("save bytes");
    SaveManager s = store();
    const auto outside = files_outside_store();
    const std::string forbidden = "<>:/\\|?*\"";
    for (std::size_t i = 0; i < forbidden.size(); ++i) {
        const std::string name = std::to_string(i) + forbidden[i] + "x";
        SCOPED_TRACE(name);
        const std::string cleaned = std::to_string(i) + "_x";
        expect_result(s.backup_save(ALICE, name), true, "备份成功: " + cleaned);
        EXPECT_TRUE(fs::exists(backup_file(ALICE, cleaned)));
    }
    expect_result(s.backup_save(ALICE, "a<b>c"), true, "备份成功: a_b_c");
    expect_result(s.backup_save(ALICE, "../../escape"), true, "备份成功: .._.._escape");
    std::vector<std::string> names = listed(s),
                             expected = {"0_x", "1_x", "2_x", "3_x",   "4_x",         "5_x",
                                         "6_x", "7_x", "8_x", "a_b_c", ".._.._escape"};
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(files_outside_store(), outside);
}

TEST_F(SaveStoreOperationsTest, VeryLongNamesFailWithTheSystemsReason) {
    write_save("save bytes");
    SaveManager s = store();
    expect_result(s.backup_save(ALICE, "short"), true, "备份成功: short");
    for (const std::string& name : {std::string(300, 'a'), [] {
                                        std::string chinese;
                                        for (int i = 0; i < 90; ++i)
                                            chinese += "存";
                                        return chinese;
                                    }()}) {
        expect_failure_starting(s.backup_save(ALICE, name), "备份失败: ");
        expect_failure_starting(s.rename_backup(backup_file(ALICE, "short").string(), name),
                                "重命名失败: ");
    }
    EXPECT_EQ(listed(s), std::vector<std::string>{"short"});
    EXPECT_EQ(std::distance(fs::directory_iterator(backup_folder(ALICE)), fs::directory_iterator()),
              1)
        << "no temporary file is left behind";
}

TEST_F(SaveStoreOperationsTest, AnEmptyNameTakesTheTimeStamp) {
    write_save("save bytes");
    SaveManager s = store();
    const QString before = QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
    const SaveResult result = s.backup_save(ALICE);
    const QString after = QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
    ASSERT_TRUE(result) << result.error();
    const std::string name = result->substr(std::string("备份成功: ").size());
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]{8}_[0-9]{6}"))) << name;
    EXPECT_TRUE(name >= before.toStdString() && name <= after.toStdString()) << name;
    EXPECT_TRUE(fs::exists(backup_file(ALICE, name)));
}

TEST_F(SaveStoreOperationsTest, RestoreCreatesTheFolderAndKeepsTheOldSaveAsBak) {
    write_file(backup_file(ALICE, "first"), "first backup", SAVED_AT - 100);
    write_file(backup_file(ALICE, "second"), "second backup", SAVED_AT - 50);
    SaveManager s = store();
    const fs::path bak = save_file(ALICE).string() + ".bak";

    expect_result(s.restore_save(ALICE, backup_file(ALICE, "first").string()), true,
                  "存档恢复成功");
    EXPECT_EQ(read_text(save_file(ALICE)), "first backup") << "the save folder is created";
    EXPECT_EQ(modified_seconds(save_file(ALICE)), SAVED_AT - 100);
    EXPECT_FALSE(fs::exists(bak)) << "nothing to keep on a first restore";

    write_save("played on", SAVED_AT);
    expect_result(s.restore_save(ALICE, backup_file(ALICE, "second").string()), true,
                  "存档恢复成功");
    expect_result(s.restore_save(ALICE, backup_file(ALICE, "first").string()), true,
                  "存档恢复成功");
    EXPECT_EQ(read_text(save_file(ALICE)), "first backup");
    EXPECT_EQ(read_text(bak), "second backup") << "the save as it was before the last restore";
    EXPECT_EQ(modified_seconds(bak), SAVED_AT - 50);
    EXPECT_EQ(read_text(backup_file(ALICE, "first")), "first backup") << "the backup stays";
    EXPECT_EQ(std::distance(fs::directory_iterator(save_file(ALICE).parent_path()),
                            fs::directory_iterator()),
              2)
        << "the save and its .bak, no temporary files";
}

// A machine where the game has written no save yet, below folders with
// Chinese names and spaces: the restore makes the save's folders, and a
// restore it refuses makes none of them.
TEST_F(SaveStoreOperationsTest, ARestoreOnAFreshMachineMakesTheSaveFolders) {
    using tessera::path_from_utf8;
    struct Case {
        const char* what;
        bool appdata;             // Windows' layout; else the game's Proton prefix below Steam
        bool game_folder;         // the game's save folder stands, without the account's
        bool steam_through_link;  // ~/.steam/steam as the link most Linux set-ups have
        bool backup_after_store;  // the account's backup folder is copied in later
    };
    const Case cases[] = {
        {"Proton: no save folder at all", false, false, false, false},
        {"Proton through ~/.steam/steam", false, false, true, false},
        {"Proton: the game's folder without the account's", false, true, false, false},
        {"APPDATA without the game's folder", true, false, false, false},
        {"APPDATA: the game's folder without the account's", true, true, false, false},
        {"backups copied in after the store was made", true, false, false, true},
        {"Proton, backups copied in after the store was made", false, false, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path machine = app_root() / path_from_utf8("机器 " + std::to_string(n++));
        const fs::path app = machine / path_from_utf8("遗物 工具");
        tessera::override_roots(app.string(), tessera::test::source_root().string());
        const fs::path steam = machine / path_from_utf8("游戏 平台/Steam");
        const fs::path appdata = machine / path_from_utf8("玩家 一号/AppData/Roaming");
        write_login_file(steam, tessera::test::login_file({{ALICE, {{"PersonaName", "甲 乙"}}}}));
        tessera::test::ScopedEnv env("APPDATA",
                                     c.appdata ? std::optional(appdata.string()) : std::nullopt);
        const fs::path saves = c.appdata
                                   ? appdata / "Nightreign"
                                   : steam /
                                         "steamapps/compatdata/2622380/pfx/drive_c/users/steamuser/"
                                         "AppData/Roaming/Nightreign";
        if (c.game_folder)
            fs::create_directories(saves);
        fs::path steam_setting = steam;
        if (c.steam_through_link) {
            steam_setting = machine / "home/.steam/steam";
            fs::create_directories(steam_setting.parent_path());
            fs::create_directory_symlink(steam, steam_setting);
        }
        const fs::path backup =
            fs::path(SaveManager::backup_dir()) / ALICE / path_from_utf8("第一 关.sl2");
        const fs::path elsewhere = machine / path_from_utf8("别处/旧 存档.sl2");
        write_file(elsewhere, "not a backup");
        if (!c.backup_after_store)
            write_file(backup, "the backup");
        SaveManager s(steam_setting.string());
        if (c.backup_after_store)
            write_file(backup, "the backup");
        const fs::path saves_as_set =
            c.appdata ? saves : steam_setting / saves.lexically_relative(steam);
        EXPECT_EQ(s.get_save_path(ALICE), (saves_as_set / ALICE / "NR0000.sl2").string());

        const SaveResult refused = s.restore_save(ALICE, elsewhere.string());
        EXPECT_FALSE(refused) << shown(refused);
        EXPECT_FALSE(fs::exists(saves / ALICE)) << "a refused restore makes no folder";
        EXPECT_EQ(fs::exists(saves), c.game_folder);

        expect_result(s.restore_save(ALICE, backup.string()), true, "存档恢复成功");
        EXPECT_EQ(read_text(saves / ALICE / "NR0000.sl2"), "the backup");
        EXPECT_FALSE(fs::exists(saves / ALICE / "NR0000.sl2.bak")) << "there was no save to keep";
        EXPECT_TRUE(s.get_save_info(ALICE).exists);
        EXPECT_EQ(s.get_backups(ALICE).size(), 1u);
    }
}

TEST_F(SaveStoreOperationsTest, ABackupDeletedAfterListingIsReportedMissing) {
    write_save("current");
    write_file(backup_file(ALICE, "gone"), "backup");
    SaveManager s = store();
    const std::vector<BackupEntry> backups = s.get_backups(ALICE);
    ASSERT_EQ(backups.size(), 1u);
    fs::remove(backups[0].path);
    expect_result(s.restore_save(ALICE, backups[0].path), false, "备份文件不存在");
    expect_result(s.rename_backup(backups[0].path, "x"), false, "备份文件不存在");
    expect_result(s.delete_backup(backups[0].path), false, "备份文件不存在");
    EXPECT_EQ(read_text(save_file(ALICE)), "current");
    EXPECT_FALSE(fs::exists(save_file(ALICE).string() + ".bak"));
}

TEST_F(SaveStoreOperationsTest, RenameAndDelete) {
    write_file(backup_file(ALICE, "a"), "A");
    write_file(backup_file(ALICE, "b"), "B");
    SaveManager s = store();
    const std::string a = backup_file(ALICE, "a").string();

    expect_result(s.rename_backup(a, "a"), false, "已存在同名备份: a");
    expect_result(s.rename_backup(a, "b"), false, "已存在同名备份: b");
    EXPECT_EQ(read_text(backup_file(ALICE, "b")), "B");
    expect_result(s.rename_backup(a, "boss:2"), true, "重命名成功: boss_2");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(read_text(backup_file(ALICE, "boss_2")), "A");

    expect_result(s.delete_backup(backup_file(ALICE, "boss_2").string()), true, "删除成功");
    expect_result(s.delete_backup(backup_file(ALICE, "boss_2").string()), false, "备份文件不存在");
    EXPECT_EQ(listed(s), std::vector<std::string>{"b"});
}

TEST_F(SaveStoreOperationsTest, FileErrorsComeBackAsTheirMessages) {
    write_save("save bytes");
    write_file(backup_file(BOB, "b"), "B");
    SaveManager s = store();

    // Files where the store needs its folders.
    write_text(backup_folder(ALICE), "a file, not a folder");
    expect_failure_starting(s.backup_save(ALICE, "x"), "备份失败: ");
    write_text(save_file(BOB).parent_path(), "a file, not a folder");
    expect_failure_starting(s.restore_save(BOB, backup_file(BOB, "b").string()), "恢复失败: ");

    // A save that cannot be read stops the restore at the .bak copy.
    fs::remove(save_file(BOB).parent_path());
    fs::create_directories(save_file(BOB));
    expect_failure_starting(s.restore_save(BOB, backup_file(BOB, "b").string()), "恢复失败: ");
    EXPECT_TRUE(fs::is_directory(save_file(BOB)));
    EXPECT_EQ(read_text(backup_file(BOB, "b")), "B");

    fs::create_directories(backup_folder(BOB) / "full.sl2" / "inside");
    expect_failure_starting(s.delete_backup((backup_folder(BOB) / "full.sl2").string()),
                            "删除失败: ");
}

TEST_F(SaveStoreOperationsTest, ListingShowsOwnBackupsNewestFirst) {
    SaveManager s = store();
    EXPECT_TRUE(s.get_backups(ALICE).empty()) << "no folder yet";
    write_file(backup_file(ALICE, "old"), std::string(2621440, 'x'), SAVED_AT - 3600);
    write_file(backup_file(ALICE, "new"), "n", SAVED_AT);
    write_file(backup_file(ALICE, "middle"), "m", SAVED_AT - 60);
    write_file(backup_folder(ALICE) / "upper.SL2", "u");
    write_file(backup_folder(ALICE) / "middle.sl2.bak", "b");
    write_file(backup_folder(ALICE) / "notes.txt", "t");
    fs::create_directories(backup_folder(ALICE) / "folder.sl2");

    const std::vector<BackupEntry> backups = s.get_backups(ALICE);
    EXPECT_EQ(listed(s), (std::vector<std::string>{"new", "middle", "old"}));
    ASSERT_EQ(backups.size(), 3u);
    EXPECT_EQ(backups[2].filename, "old.sl2");
    EXPECT_EQ(backups[2].path, backup_file(ALICE, "old").string());
    EXPECT_EQ(backups[2].size, 2621440u);
    EXPECT_EQ(backups[2].modified_time, QDateTime::fromSecsSinceEpoch(SAVED_AT - 3600)
                                            .toString("yyyy-MM-dd HH:mm:ss")
                                            .toStdString());
}

TEST_F(SaveStoreOperationsTest, StrangeSteamIdsReachNoFile) {
    write_save("save bytes");
    write_file(backup_file(ALICE, "a"), "A");
    SaveManager s = store();
    const auto outside = files_outside_store();
    for (const std::string id : {"", "..", "../..", "..\\..\\x", "../../data", "1/../../x"}) {
        SCOPED_TRACE(id);
        expect_result(s.backup_save(id, "x"), false, "备份失败: 无效的Steam ID");
        expect_result(s.restore_save(id, backup_file(ALICE, "a").string()), false,
                      "恢复失败: 无效的Steam ID");
        EXPECT_TRUE(s.get_backups(id).empty());
        EXPECT_FALSE(s.get_save_info(id).exists);
    }
    EXPECT_EQ(files_outside_store(), outside);
    EXPECT_EQ(listed(s), std::vector<std::string>{"a"});
}

}  // namespace
