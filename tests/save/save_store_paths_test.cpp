// The store keeps to regular files inside an account's save and backup
// folders: links planted there and paths handed in from elsewhere are
// refused, and names Windows cannot hold never become files.
#include <gtest/gtest.h>

#include <functional>

#include "core/save_manager/save_manager.h"
#include "support/save_fixture.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

class SaveStorePathsTest : public test::SaveStoreTest {
  protected:
    void SetUp() override {
        SaveStoreTest::SetUp();
        write_login_file(test::login_file({{ALICE, {{"AccountName", "alice"}}},
                                           {BOB, {{"AccountName", "bob"}}}}));
        write_file(save_file(ALICE), "alice's save");
        write_file(backup_file(ALICE, "real"), "alice's backup");
        write_file(outside() / "secret.sl2", "not the store's");
    }

    fs::path outside() const { return app_root() / "elsewhere"; }
    SaveManager store() const { return SaveManager(steam_dir().string()); }

    // Every file below the folder with its content, links as their targets.
    std::map<std::string, std::string> contents(const fs::path& folder) const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            files[entry.path().string()] = entry.is_symlink()
                                               ? "-> " + fs::read_symlink(entry.path()).string()
                                               : entry.is_regular_file() ? read_text(entry.path())
                                                                         : "folder";
        }
        return files;
    }
    std::map<std::string, std::string> everything() const { return contents(app_root()); }
};

TEST_F(SaveStorePathsTest, LinksPlantedInTheStoreFoldersAreNotFollowed) {
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::function<SaveResult(SaveManager&)> act;
    };
    const fs::path secret = outside() / "secret.sl2";
    const Case cases[] = {
        {"restore from a backup that is a link",
         [&] { fs::create_symlink(secret, backup_file(ALICE, "link")); },
         [&](SaveManager& s) {
             return s.restore_save(ALICE, backup_file(ALICE, "link").string());
         }},
        {"rename a backup that is a link",
         [&] { fs::create_symlink(secret, backup_file(ALICE, "link")); },
         [&](SaveManager& s) {
             return s.rename_backup(backup_file(ALICE, "link").string(), "renamed");
         }},
        {"delete a backup that is a link",
         [&] { fs::create_symlink(secret, backup_file(ALICE, "link")); },
         [&](SaveManager& s) {
             return s.delete_backup(backup_file(ALICE, "link").string());
         }},
        {"back up a save that is a link",
         [&] {
             fs::create_directories(save_file(BOB).parent_path());
             fs::create_symlink(secret, save_file(BOB));
         },
         [&](SaveManager& s) { return s.backup_save(BOB, "b"); }},
        {"restore over a save that is a link",
         [&] {
             fs::remove(save_file(ALICE));
             fs::create_symlink(secret, save_file(ALICE));
         },
         [&](SaveManager& s) {
             return s.restore_save(ALICE, backup_file(ALICE, "real").string());
         }},
        {"restore with the old save's copy a link",
         [&] { fs::create_symlink(secret, save_file(ALICE).string() + ".bak"); },
         [&](SaveManager& s) {
             return s.restore_save(ALICE, backup_file(ALICE, "real").string());
         }},
        {"back up into a backup folder that is a link",
         [&] {
             write_file(save_file(BOB), "bob's save");
             fs::create_directories(backup_folder(BOB).parent_path());
             fs::create_directory_symlink(outside(), backup_folder(BOB));
         },
         [&](SaveManager& s) { return s.backup_save(BOB, "b"); }},
        {"back up from a save folder that is a link",
         [&] {
             fs::create_directories(save_file(BOB).parent_path().parent_path());
             fs::create_directory_symlink(outside(), save_file(BOB).parent_path());
             write_file(outside() / "NR0000.sl2", "outside save");
         },
         [&](SaveManager& s) { return s.backup_save(BOB, "b"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        SaveManager s = store();
        EXPECT_EQ(s.get_backups(ALICE).size(), 1u) << "a link is not listed";
        EXPECT_TRUE(s.get_backups(BOB).empty());
        const auto before = everything();
        const SaveResult result = c.act(s);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error().find("符号链接"), std::string::npos) << result.error();
        EXPECT_EQ(everything(), before) << "nothing written, moved or removed";
        // Back to the plain machine for the next case.
        for (const fs::path& link : {backup_file(ALICE, "link"), save_file(BOB),
                                     save_file(BOB).parent_path(), backup_folder(BOB),
                                     fs::path(save_file(ALICE).string() + ".bak")}) {
            std::error_code error;
            if (fs::is_symlink(fs::symlink_status(link, error)))
                fs::remove(link);
        }
        if (fs::is_symlink(fs::symlink_status(save_file(ALICE)))) {
            fs::remove(save_file(ALICE));
            write_file(save_file(ALICE), "alice's save");
        }
        std::error_code error;
        fs::remove(outside() / "NR0000.sl2", error);
        fs::remove_all(save_file(BOB).parent_path(), error);
        fs::remove_all(backup_folder(BOB), error);
    }
}

// The folder of all backups as a link leads every account's folder
// elsewhere: nothing is listed, read, written or cleaned through it.
TEST_F(SaveStorePathsTest, ABackupsFolderThatIsALinkIsRefused) {
    const fs::path backups = SaveManager::backup_dir();
    const fs::path moved = outside() / "save_backups";
    fs::rename(backups, moved);
    fs::create_directory_symlink(moved, backups);
    write_file(moved / ALICE / "real.sl2.Qw3rty", "a leftover, outside now");
    write_file(save_file(BOB), "bob's save");
    const fs::path through_link = backup_file(ALICE, "real");

    SaveManager s = store();
    const auto before = everything();
    EXPECT_TRUE(s.get_backups(ALICE).empty());
    const SaveResult results[] = {
        s.restore_save(ALICE, through_link.string()),
        s.rename_backup(through_link.string(), "renamed"),
        s.delete_backup(through_link.string()),
        s.backup_save(ALICE, "new"),
        s.replace_backup(ALICE, "real"),
        s.backup_save(BOB, "first of bob"),
    };
    for (const SaveResult& result : results) {
        EXPECT_FALSE(result);
        EXPECT_NE(result.error().find("符号链接"), std::string::npos) << result.error();
    }
    EXPECT_EQ(everything(), before) << "nothing written, moved or removed";
    EXPECT_EQ(read_text(save_file(ALICE)), "alice's save");
    EXPECT_TRUE(fs::exists(moved / ALICE / "real.sl2.Qw3rty")) << "not cleaned through the link";
}

TEST_F(SaveStorePathsTest, PathsHandedInMustBeBackupsOfTheirAccount) {
    write_file(backup_file(BOB, "bobs"), "bob's backup");
    write_file(backup_folder(ALICE) / "notes.txt", "the player's notes");
    write_file(fs::path(SaveManager::backup_dir()) / "loose.sl2", "loose");
    struct Case {
        const char* name;
        fs::path path;
    };
    const Case refused[] = {
        {"a file elsewhere", outside() / "secret.sl2"},
        {"another account's backup", backup_file(BOB, "bobs")},
        {"the save itself", save_file(ALICE)},
        {"up and out", backup_folder(ALICE) / ".." / ".." / ".." / "elsewhere" / "secret.sl2"},
        {"beside the account folders", fs::path(SaveManager::backup_dir()) / "loose.sl2"},
        {"no backup file", backup_folder(ALICE) / "notes.txt"},
    };
    SaveManager s = store();
    const auto before = everything();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(s.restore_save(ALICE, c.path.string()));
        if (std::string(c.name) != "another account's backup") {
            EXPECT_FALSE(s.rename_backup(c.path.string(), "renamed"));
            EXPECT_FALSE(s.delete_backup(c.path.string()));
        }
        EXPECT_EQ(everything(), before);
    }
    // Another spelling of a backup's own path is the same backup.
    const fs::path roundabout = backup_folder(ALICE) / ".." / ALICE / "real.sl2";
    const SaveResult restored = s.restore_save(ALICE, roundabout.string());
    EXPECT_TRUE(restored) << restored.error();
    EXPECT_EQ(read_text(save_file(ALICE)), "alice's backup");
}

TEST_F(SaveStorePathsTest, NamesNoWindowsFileCanCarryAreRefused) {
    SaveManager s = store();
    // "" is refused as a new name only: a backup without one takes the time stamp.
    const std::string refused[] = {std::string("a\0b", 3),
                                   "tab\there",
                                   "line\n",
                                   "del\x7f",
                                   "CON",
                                   "con",
                                   "Nul.txt",
                                   "aux .old",
                                   "COM1",
                                   "lpt9.old",
                                   "Prn",
                                   "COM0",
                                   "lpt0.x",
                                   "CONIN$",
                                   "conout$.txt",
                                   "COM\u00b9",
                                   "lpt\u00b3 .x",
                                   "",
                                   ".",
                                   "..",
                                   "...",
                                   " ",
                                   "   ",
                                   " . "};
    for (const std::string& name : refused) {
        SCOPED_TRACE("[" + name + "]");
        if (!name.empty()) {
            const SaveResult backup = s.backup_save(ALICE, name);
            EXPECT_FALSE(backup);
            EXPECT_TRUE(backup.error().starts_with("备份失败: 备份名称")) << backup.error();
        }
        const SaveResult rename = s.rename_backup(backup_file(ALICE, "real").string(), name);
        EXPECT_TRUE(rename.error().starts_with("重命名失败: 备份名称")) << rename.error();
    }
    EXPECT_EQ(s.get_backups(ALICE).size(), 1u);
    for (const std::string name : {"CONSOLE", "COM10", "my con", "LPT", "备份 CON", "CONIN",
                                   "CONOUT$1", "COM\u00b4", ".a", "a."}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(s.backup_save(ALICE, name));
    }
}

TEST_F(SaveStorePathsTest, ANewStoreRemovesWhatCopiesCutShortLeft) {
    const fs::path saves = save_file(ALICE).parent_path();
    const fs::path backups = backup_folder(ALICE);
    for (const fs::path& leftover : {saves / "NR0000.sl2.Ab12Cd", saves / "NR0000.sl2.bak.x1Y2z3",
                                     backups / "real.sl2.Qw3rty", backups / "其他.sl2.a1b2c3"})
        write_file(leftover, "cut short");
    const std::vector<fs::path> kept = {saves / "NR0000.sl2.bak", saves / "other.sl2.Ab12Cd",
                                        backups / "notes.txt.Ab12Cd", backups / "x.sl2.toolong1",
                                        outside() / "y.sl2.Ab12Cd"};
    for (const fs::path& file : kept)
        write_file(file, "keep");
    SaveManager s = store();
    std::vector<std::string> left;
    for (const fs::path& folder : {saves, backups, outside()})
        for (const auto& entry : fs::directory_iterator(folder))
            left.push_back(entry.path().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {save_file(ALICE).string(), backup_file(ALICE, "real").string(),
                                         (outside() / "secret.sl2").string()};
    for (const fs::path& file : kept)
        expected.push_back(file.string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace tessera
