// Finding Steam and the saves on Linux, where the game runs through Proton.
#include "core/save_manager/steam_locations.h"

#include <gtest/gtest.h>

#include "core/save_manager/save_manager.h"
#include "support/save_fixture.h"

namespace fs = std::filesystem;
using tessera::SaveManager;
using tessera::test::login_file;
using tessera::test::ScopedEnv;

namespace {

class SteamLocationsTest : public tessera::test::SaveStoreTest {
  protected:
    const std::string one_account = login_file({{ALICE, {{"PersonaName", "Alice"}}}});

    fs::path native() const { return home() / ".steam/steam"; }
    fs::path xdg() const { return home() / ".local/share/Steam"; }
    fs::path flatpak() const {
        return home() / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
    }
    static fs::path proton_saves(const fs::path& steam) {
        return steam /
               "steamapps/compatdata/2622380/pfx/drive_c/users/steamuser/AppData/Roaming/"
               "Nightreign";
    }
};

TEST_F(SteamLocationsTest, DetectionTakesTheFirstLinuxFolderHoldingTheLoginFile) {
    struct Case {
        const char* what;
        std::vector<fs::path> folders_with_login_file;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"Flatpak only", {flatpak()}, flatpak()},
        {"XDG and Flatpak: XDG first", {flatpak(), xdg()}, xdg()},
        {"all three: ~/.steam/steam first", {flatpak(), xdg(), native()}, native()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home());
        for (const fs::path& folder : c.folders_with_login_file) {
            write_login_file(folder, one_account);
        }
        // A folder without the login file does not count.
        fs::create_directories(native());
        SaveManager store;
        EXPECT_EQ(store.steam_path(), c.expected.string());
        EXPECT_EQ(store.get_users().size(), c.expected.empty() ? 0u : 1u);
        EXPECT_EQ(store.get_most_recent_user(), c.expected.empty() ? "" : ALICE);
    }
}

TEST_F(SteamLocationsTest, AGivenFolderIsUsedAsItIsAndAnEmptyOneLaterDetectsNothing) {
    write_login_file(xdg(), one_account);
    SaveManager given(steam_dir().string());
    EXPECT_EQ(given.steam_path(), steam_dir().string());
    EXPECT_TRUE(given.get_users().empty()) << "no detection when a folder is given";

    SaveManager detected;
    ASSERT_EQ(detected.get_users().size(), 1u);
    detected.set_steam_path("");
    EXPECT_EQ(detected.steam_path(), "");
    EXPECT_TRUE(detected.get_users().empty());
    EXPECT_EQ(detected.get_most_recent_user(), "");
}

TEST_F(SteamLocationsTest, WithoutAppdataTheSaveLivesInTheGamesProtonPrefix) {
    ScopedEnv no_appdata("APPDATA", std::nullopt);
    write_login_file(xdg(), one_account);
    SaveManager store;
    EXPECT_EQ(store.get_save_path(ALICE), (proton_saves(xdg()) / ALICE / "NR0000.sl2").string());

    store.set_steam_path(steam_dir().string());
    EXPECT_EQ(store.get_save_path(ALICE),
              (proton_saves(steam_dir()) / ALICE / "NR0000.sl2").string());

    store.set_steam_path("");
    EXPECT_EQ(store.get_save_path(ALICE), (fs::path("Nightreign") / ALICE / "NR0000.sl2").string());
}

TEST_F(SteamLocationsTest, AppdataWinsWhenItIsSet) {
    write_login_file(xdg(), one_account);
    SaveManager store;
    EXPECT_EQ(store.get_save_path(ALICE), save_file(ALICE).string());
}

TEST_F(SteamLocationsTest, TheDescriptionSaysWhatWasFound) {
    ScopedEnv no_appdata("APPDATA", std::nullopt);
    struct Case {
        const char* what;
        std::string setting;
        bool login_file, save_folder;
        std::vector<std::string> lines;
    };
    const std::string steam = xdg().string();
    const std::string saves = proton_saves(xdg()).string();
    const std::vector<Case> cases = {
        {"detected, with saves", "", true, true, {"Steam目录: " + steam, "存档目录: " + saves}},
        {"detected, no save folder yet",
         "",
         true,
         false,
         {"Steam目录: " + steam, "未找到存档目录: " + saves}},
        {"nothing found",
         "",
         false,
         false,
         {"未找到Steam目录（已查找: " + native().string() + "、" + xdg().string() + "、" +
              flatpak().string() + "）",
          "未找到存档目录"}},
        {"a given folder without the login file",
         steam,
         false,
         false,
         {"Steam目录: " + steam + "（其中没有 config/loginusers.vdf）",
          "未找到存档目录: " + saves}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home());
        if (c.login_file) {
            write_login_file(xdg(), one_account);
        }
        if (c.save_folder) {
            fs::create_directories(proton_saves(xdg()));
        }
        const tessera::SaveLocations found = SaveManager::find_locations(c.setting);
        EXPECT_EQ(found.steam_note, c.lines[0]);
        EXPECT_EQ(found.save_note, c.lines[1]);
        EXPECT_EQ(found.login_file_found, c.login_file);
        EXPECT_EQ(found.steam_path, c.login_file || !c.setting.empty() ? steam : "");
        const tessera::SaveLocations own = SaveManager(c.setting).locations();
        EXPECT_EQ(own.steam_note + own.save_note, found.steam_note + found.save_note);
    }
}

TEST_F(SteamLocationsTest, AFirstStartLeavesTheSteamFolderToDetection) {
    EXPECT_EQ(tessera::default_steam_path_setting(), "");
}

}  // namespace
