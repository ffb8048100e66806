#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/preset_manager/preset_manager.h"
#include "core/utils/json_file.h"
#include "support/file_size_limit.h"
#include "support/game_text.h"
#include "support/temp_roots.h"
#include "ui/components/log_manager.h"
#include "ui/components/logger_widget.h"
#include "ui/pages/page_about.h"
#include "ui/pages/page_repo.h"
#include "ui/pages/page_save.h"
#include "ui/pages/page_settings.h"
#include "ui/pages/page_shop.h"
#include "ui/widgets/info_bar.h"
#include "ui/widgets/switch_button.h"

namespace {

class MainWindowTest : public tessera::test::TempRootsTest {};

TEST_F(MainWindowTest, BuildsItsPagesAndCreatesTheUserFiles) {
    tessera::MainWindow window;
    EXPECT_EQ(window.windowTitle(), "Tessera Bot v2.0.0");
    EXPECT_EQ(window.size(), QSize(1200, 750));
    EXPECT_EQ(window.minimumSize(), QSize(1180, 640));
    EXPECT_TRUE(window.is_acrylic_enabled());
    EXPECT_EQ(window.page("SavePage"), window.save_page());
    EXPECT_EQ(window.page("SettingsPage"), window.settings_page());
    EXPECT_EQ(window.page("AboutPage"), window.about_page());
    EXPECT_EQ(window.page("RepoPage"), window.repo_page());
    EXPECT_EQ(window.page("PageShop"), window.shop_page());
    EXPECT_EQ(window.current_page(), window.shop_page()) << "the first page is shown at start";
    EXPECT_TRUE(std::filesystem::exists(data_file("settings.json")));
    EXPECT_TRUE(std::filesystem::exists(data_file("presets.json")));
}

// A presets file holding a wording the game has replaced: the window says
// what it changed, once, and a second start says nothing.
TEST_F(MainWindowTest, PresetsRewordedAtLoadAreToldOnce) {
    std::string old_wording, new_entry;
    for (const auto& [from, to] : tessera::test::game_effects().renamed()) {
        old_wording = from;
        new_entry = to;
        break;
    }
    ASSERT_FALSE(old_wording.empty());
    write_text(data_file("presets.json"), R"({"normal_general": {"name": "通用", "affixes": [)" +
                                              tessera::Json(old_wording).dump() + "]}}");
    auto bars = [](const tessera::MainWindow& window) {
        return window.findChildren<tessera::InfoBar*>();
    };
    {
        tessera::MainWindow window;
        QCoreApplication::processEvents();
        const auto shown = bars(window);
        ASSERT_EQ(shown.size(), 1);
        QString text;
        for (const QLabel* label : shown.front()->findChildren<QLabel*>())
            text += label->text();
        EXPECT_TRUE(text.contains(QString::fromStdString(old_wording))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(new_entry))) << text.toStdString();
    }
    tessera::MainWindow again;
    QCoreApplication::processEvents();
    EXPECT_TRUE(bars(again).isEmpty());
}

TEST_F(MainWindowTest, AboutUnlockRevealsTheDeveloperCard) {
    tessera::MainWindow window;
    for (int i = 0; i < tessera::AboutPage::UNLOCK_COUNT; ++i) {
        QTest::mousePress(window.about_page()->version_card(), Qt::LeftButton);
    }
    EXPECT_TRUE(window.settings_page()->is_developer_card_revealed());
}

TEST_F(MainWindowTest, AChangedSteamFolderReachesTheSavePage) {
    tessera::MainWindow window;
    const std::string steam = (app_root() / "Steam").string();
    write_text(app_root() / "Steam" / "config" / "loginusers.vdf",
               "\"users\"\n{\n\t\"76561198000000001\"\n\t{\n\t\t\"PersonaName\"\t\t\"Alice\"\n\t}\n}\n");
    emit window.settings_page()->steam_path_changed(QString::fromStdString(steam));
    EXPECT_EQ(window.save_page()->save_manager().steam_path(), steam);
    EXPECT_EQ(window.save_page()->selected_user(), "76561198000000001");
}

TEST_F(MainWindowTest, PresetImportReloadsTheSharedStore) {
    tessera::MainWindow window;
    ASSERT_TRUE(window.preset_manager().get_dedicated_presets(tessera::RelicMode::NORMAL).empty());
    write_text(data_file("presets.json"),
               R"({"version": "1.0", "normal_general": null, "deepnight_general": null,
                   "normal_dedicated": {"a": {"id": "a", "name": "导入", "affixes": []}},
                   "deepnight_whitelist_dedicated": {}, "deepnight_blacklist": null})");
    emit window.settings_page()->presets_imported();
    const auto presets = window.preset_manager().get_dedicated_presets(tessera::RelicMode::NORMAL);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].name, "导入");
}

// One switch per log tab; either switches both views, and the choice is
// kept for the next start.
TEST_F(MainWindowTest, TheDebugLogSwitchIsSharedAndKept) {
    auto switch_of = [](QWidget* page) {
        return page->findChild<tessera::SwitchButton*>("DebugLogSwitch");
    };
    {
        tessera::MainWindow window;
        ASSERT_NE(switch_of(window.repo_page()), nullptr);
        EXPECT_FALSE(switch_of(window.shop_page())->isChecked());
        switch_of(window.repo_page())->click();
        EXPECT_TRUE(switch_of(window.shop_page())->isChecked());
        EXPECT_TRUE(window.shop_page()->log_view()->shows_debug());
        EXPECT_EQ(tessera::parse_json_text(read_text(data_file("settings.json")))
                      .value_or(tessera::Json())
                      .value("show_debug_log", false),
                  true);
    }
    tessera::MainWindow again;
    EXPECT_TRUE(switch_of(again.shop_page())->isChecked());
    EXPECT_TRUE(again.repo_page()->log_view()->shows_debug());
}

// The pages' change broadcast does not read the store back from its file,
// which lags behind after a failed write and would undo the change.
TEST_F(MainWindowTest, AChangeThatCouldNotBeWrittenStaysAfterTheBroadcast) {
    tessera::MainWindow window;
    const std::string vigor = tessera::test::affix_entry(7000002);
    {
        tessera::test::FileSizeLimit full_disk(64);
        window.preset_manager().update_general_preset(tessera::RelicMode::NORMAL, {vigor});
    }
    const tessera::Result<void> saved = window.preset_manager().last_save();
    ASSERT_FALSE(saved);
    ASSERT_FALSE(saved.error().empty());
    emit window.repo_page()->presets_modified();
    EXPECT_EQ(window.preset_manager().get_general_preset(tessera::RelicMode::NORMAL)->affixes,
              std::vector<std::string>{vigor});
}

TEST_F(MainWindowTest, UnwritableDataDirectoryStillStarts) {
    write_text(app_root() / "data", "a file where the data folder belongs");
    tessera::MainWindow window;
    EXPECT_NE(window.settings_page(), nullptr);
    EXPECT_EQ(window.settings_page()->settings(), tessera::Settings());
}

}  // namespace
