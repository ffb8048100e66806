#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "core/preset_manager/preset_manager.h"
#include "core/settings/settings.h"
#include "core/utils/json_file.h"
#include "support/file_size_limit.h"
#include "support/game_text.h"
#include "support/temp_roots.h"
#include "ui/pages/page_settings.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/info_bar.h"
#include "ui/widgets/line_edit.h"
#include "ui/widgets/switch_button.h"

namespace fs = std::filesystem;
using tessera::Json;
using tessera::RelicMode;
using tessera::SettingsPage;

namespace {

// Answers the file choosers instead of a user.
class ScriptedSettingsPage : public SettingsPage {
  public:
    QString directory_answer, save_answer, open_answer;
    int save_dialogs = 0;
    bool confirm_answer = true;
    QStringList questions;

  protected:
    QString _choose_directory(const QString&, const QString&) override { return directory_answer; }
    QString _choose_save_file(const QString&, const QString&, const QString&) override {
        ++save_dialogs;
        return save_answer;
    }
    QString _choose_open_file(const QString&, const QString&) override { return open_answer; }
    bool _confirm(const QString& title, const QString& text) override {
        questions << title + "|" + text;
        return confirm_answer;
    }
};

class SettingsPageTest : public tessera::test::TempRootsTest {
  protected:
    fs::path settings_file() const { return data_file("settings.json"); }
    Json saved() const { return Json::parse(read_text(settings_file())); }

    template <typename W>
    static QList<W*> all(QWidget& page) {
        return page.findChildren<W*>();
    }
    static tessera::SwitchButton* switch_at(QWidget& page, int index) {
        return all<tessera::SwitchButton>(page).at(index);
    }
    static tessera::LineEdit* edit_at(QWidget& page, int index) {
        return all<tessera::LineEdit>(page).at(index);
    }
    // Controls in layout order.
    enum Switches { ALLOW_FAVORITED, TRIPLE_VALID, SHOP_TRIPLE_VALID, OCR_DEBUG, SL_MODE };
    enum Edits { STEAM_PATH, TEMPLATE_THRESHOLD, BRIGHTNESS_THRESHOLD };

    static QPushButton* button(QWidget& page, const QString& text) {
        for (QPushButton* b : page.findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    static tessera::InfoBar* last_bar(QWidget& page) {
        const auto bars = page.findChildren<tessera::InfoBar*>();
        return bars.isEmpty() ? nullptr : bars.last();
    }
};

TEST_F(SettingsPageTest, FirstStartWritesExactlyTheKeysInOrder) {
    ScriptedSettingsPage page;
    // Windows' usual Steam folder there; empty (detect) on Linux.
    const std::string steam = Json(tessera::default_steam_path_setting()).dump();
    EXPECT_EQ(read_text(settings_file()),
              "{\n"
              "  \"allow_operate_favorited\": false,\n"
              "  \"require_double_valid\": true,\n"
              "  \"shop_require_double_valid\": true,\n"
              "  \"steam_path\": " +
                  steam +
                  ",\n"
                  "  \"ocr_debug\": false,\n"
                  "  \"template_threshold\": 0.7,\n"
                  "  \"brightness_threshold\": 45,\n"
                  "  \"sl_mode_enabled\": false,\n"
                  "  \"developer_mode\": false,\n"
                  "  \"stop_key\": \"F12\",\n"
                  "  \"capture_method\": \"auto\"\n"
                  "}\n");
    EXPECT_FALSE(page.is_developer_card_revealed());
}

TEST_F(SettingsPageTest, BadFilesFallBackToDefaultsAndAreReplacedAtTheNextChange) {
    const char* const contents[] = {
        "", "{not json", "[1, 2]",
        "{\"allow_operate_favorited\": \"yes\", \"brightness_threshold\": \"x\"}"};
    for (const char* content : contents) {
        write_text(settings_file(), content);
        ScriptedSettingsPage page;
        EXPECT_EQ(page.settings(), tessera::Settings()) << content;
        EXPECT_EQ(read_text(settings_file()), content) << "nothing written before a change";
        switch_at(page, OCR_DEBUG)->click();
        const Json json = saved();
        EXPECT_EQ(json.size(), 11u) << content;
        EXPECT_EQ(json["ocr_debug"], true);
        EXPECT_EQ(json["allow_operate_favorited"], false);
    }
}

TEST_F(SettingsPageTest, PartialFileShowsDefaultsForMissingKeys) {
    write_text(settings_file(), "{\"steam_path\": \"D:/Steam\", \"developer_mode\": true}");
    ScriptedSettingsPage page;
    EXPECT_EQ(edit_at(page, STEAM_PATH)->text(), "D:/Steam");
    EXPECT_TRUE(page.is_developer_card_revealed());
    EXPECT_EQ(edit_at(page, BRIGHTNESS_THRESHOLD)->text(), "45");
}

// "截图方式" is a combo box of the players' names; the file holds its word,
// and a word it does not know reads as 自动.
TEST_F(SettingsPageTest, CaptureMethodIsChosenInAComboBoxAndStoredByItsWord) {
    const auto combo_of = [](QWidget& page) -> tessera::ComboBox* {
        for (tessera::ComboBox* combo : page.findChildren<tessera::ComboBox*>()) {
            if (combo->findText(QStringLiteral("桌面复制")) >= 0)
                return combo;
        }
        return nullptr;
    };
    {
        ScriptedSettingsPage page;
        tessera::ComboBox* combo = combo_of(page);
        ASSERT_TRUE(combo);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, (QStringList{"自动", "WGC", "桌面复制", "GDI", "PrintWindow"}));
        EXPECT_EQ(combo->currentText(), "自动");
        combo->setCurrentText(QStringLiteral("PrintWindow"));
        EXPECT_EQ(saved()["capture_method"], "print_window");
        EXPECT_EQ(page.settings().capture(), tessera::platform::CaptureMethod::PrintWindow);
    }
    ScriptedSettingsPage reopened;
    EXPECT_EQ(combo_of(reopened)->currentText(), "PrintWindow");

    write_text(settings_file(), "{\"capture_method\": \"bitblt\"}");
    ScriptedSettingsPage unknown;
    EXPECT_EQ(combo_of(unknown)->currentText(), "自动");
    EXPECT_EQ(unknown.settings().capture_method, "auto");
}

TEST_F(SettingsPageTest, KeystrokesSaveClampedValuesWithoutChangingTheText) {
    ScriptedSettingsPage page;
    QSignalSpy changed(&page, &SettingsPage::settings_changed);
    tessera::LineEdit* edit = edit_at(page, TEMPLATE_THRESHOLD);
    edit->clear();
    changed.clear();

    std::vector<double> thresholds;
    for (const char key : std::string("0.85")) {
        QTest::keyClick(edit, key);
        thresholds.push_back(saved()["template_threshold"].get<double>());
    }
    EXPECT_EQ(thresholds, (std::vector<double>{0.0, 0.0, 0.8, 0.85}));
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(edit->text(), "0.85");
}

TEST_F(SettingsPageTest, NumericFieldsClampOrFallBack) {
    struct Case {
        const char* text;
        double threshold;
        int brightness;
    };
    const Case cases[] = {{"1.5", 1.0, 2},   {"-1", 0.0, 0},
                          {"", 0.7, 45},     {"abc", 0.7, 45},
                          {"300", 1.0, 255}, {"45.5", 1.0, 45},
                          {"１２", 1.0, 12}, {"99999999999999999999", 1.0, 255}};
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_DOUBLE_EQ(tessera::parse_template_threshold(text), c.threshold) << c.text;
        if (std::string(c.text) != "1.5") {
            EXPECT_EQ(tessera::parse_brightness_threshold(text), c.brightness) << c.text;
        }
    }
    ScriptedSettingsPage page;
    edit_at(page, BRIGHTNESS_THRESHOLD)->setText("300");
    EXPECT_EQ(saved()["brightness_threshold"], 255);
    EXPECT_EQ(edit_at(page, BRIGHTNESS_THRESHOLD)->text(), "300");
}

TEST_F(SettingsPageTest, TripleValidSwitchesAreStoredInverted) {
    ScriptedSettingsPage page;
    switch_at(page, TRIPLE_VALID)->click();
    EXPECT_EQ(saved()["require_double_valid"], false);
    EXPECT_EQ(saved()["shop_require_double_valid"], true);
    switch_at(page, SHOP_TRIPLE_VALID)->click();
    EXPECT_EQ(saved()["shop_require_double_valid"], false);
}

TEST_F(SettingsPageTest, WelcomeFlagIsCarriedAndUnknownKeysDropped) {
    write_text(settings_file(), "{\"welcome_shown\": true, \"legacy\": 1, \"ocr_debug\": false}");
    ScriptedSettingsPage page;
    switch_at(page, ALLOW_FAVORITED)->click();
    const Json json = saved();
    EXPECT_EQ(json["welcome_shown"], true);
    EXPECT_FALSE(json.contains("legacy"));
    EXPECT_EQ(json.size(), 12u);
    EXPECT_EQ(json.back(), true) << "welcome_shown comes after the settings";
}

TEST_F(SettingsPageTest, SteamPathSignalOnlyOnARealChange) {
    ScriptedSettingsPage page;
    QSignalSpy steam(&page, &SettingsPage::steam_path_changed);
    QSignalSpy changed(&page, &SettingsPage::settings_changed);

    switch_at(page, OCR_DEBUG)->click();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(steam.count(), 0);

    edit_at(page, STEAM_PATH)->setText("/opt/steam");
    edit_at(page, STEAM_PATH)->clear();
    ASSERT_EQ(steam.count(), 2);
    EXPECT_EQ(steam.at(1).at(0).toString(), "");
    EXPECT_EQ(saved()["steam_path"], "");

    page.directory_answer = "/games/steam";
    button(page, "浏览")->click();
    ASSERT_EQ(steam.count(), 3);
    EXPECT_EQ(steam.at(2).at(0).toString(), "/games/steam");

    page.directory_answer = "";  // cancelled
    button(page, "浏览")->click();
    EXPECT_EQ(steam.count(), 3);
}

TEST_F(SettingsPageTest, FailedSaveEmitsNothing) {
    ScriptedSettingsPage page;
    QSignalSpy changed(&page, &SettingsPage::settings_changed);
    fs::remove(settings_file());
    fs::create_directory(settings_file());  // a directory where the file belongs
    switch_at(page, OCR_DEBUG)->click();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(page.settings().ocr_debug);
}

TEST_F(SettingsPageTest, DeveloperUnlockRevealsSavesAndAnnouncesOnce) {
    ScriptedSettingsPage page;
    page.show_developer_settings();
    EXPECT_TRUE(page.is_developer_card_revealed());
    EXPECT_EQ(saved()["developer_mode"], true);
    ASSERT_NE(last_bar(page), nullptr);
    EXPECT_EQ(last_bar(page)->title(), "🎉 开发者模式已激活");

    QSignalSpy changed(&page, &SettingsPage::settings_changed);
    page.show_developer_settings();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(page.findChildren<tessera::InfoBar*>().size(), 1);

    ScriptedSettingsPage restarted;
    EXPECT_TRUE(restarted.is_developer_card_revealed());
}

TEST_F(SettingsPageTest, ExportWithoutPresetsFileShowsErrorAndNoDialog) {
    ScriptedSettingsPage page;
    button(page, "导出预设")->click();
    EXPECT_EQ(page.save_dialogs, 0);
    ASSERT_NE(last_bar(page), nullptr);
    EXPECT_EQ(last_bar(page)->kind(), tessera::InfoBar::Kind::ERROR);
    EXPECT_EQ(last_bar(page)->content(), "预设配置文件不存在");
}

TEST_F(SettingsPageTest, ExportCopiesBytesAndNamesTheFile) {
    write_text(data_file("presets.json"), "{\"version\": \"1.0\"}");
    ScriptedSettingsPage page;
    page.save_answer = QString::fromStdString((app_root() / "out").string());
    fs::create_directories(app_root() / "out");
    page.save_answer += "/mine.json";
    button(page, "导出预设")->click();
    EXPECT_EQ(read_text(app_root() / "out" / "mine.json"), "{\"version\": \"1.0\"}");
    EXPECT_EQ(fs::last_write_time(app_root() / "out" / "mine.json"),
              fs::last_write_time(data_file("presets.json")));
    EXPECT_EQ(last_bar(page)->content(), "预设配置已导出到: mine.json");
}

TEST_F(SettingsPageTest, ImportChecksThenBacksUpWritesAndAnnounces) {
    const std::string original = "{\"version\": \"1.0\", \"old\": true}";
    write_text(data_file("presets.json"), original);
    ScriptedSettingsPage page;
    QSignalSpy imported(&page, &SettingsPage::presets_imported);

    struct Case {
        const char* content;
        const char* message;
    };
    const Case rejected[] = {
        {"{\"normal_general\": null, \"normal_dedicated\": {}, \"deepnight_general\": null,"
         " \"deepnight_whitelist_dedicated\": {}}",
         "配置文件格式不正确，缺少字段: version, deepnight_blacklist"},
        {"{\"version\": 1, \"normal_general\": [], \"deepnight_general\": null,"
         " \"normal_dedicated\": {}, \"deepnight_whitelist_dedicated\": {}, "
         "\"deepnight_blacklist\": null}",
         "配置文件格式不正确，字段类型错误: version, normal_general"},
    };
    const fs::path source = app_root() / "import.json";
    page.open_answer = QString::fromStdString(source.string());
    for (const Case& c : rejected) {
        write_text(source, c.content);
        button(page, "导入预设")->click();
        EXPECT_EQ(last_bar(page)->content().toStdString(), c.message);
    }
    write_text(source, "\xff\xfe{");
    button(page, "导入预设")->click();
    EXPECT_TRUE(last_bar(page)->content().startsWith("配置文件格式错误: "));
    EXPECT_EQ(read_text(data_file("presets.json")), original);
    EXPECT_FALSE(fs::exists(data_file("presets.json.backup")));
    EXPECT_EQ(imported.count(), 0);
    EXPECT_TRUE(page.questions.isEmpty()) << "a file that cannot be imported asks nothing";

    write_text(source,
               "{\"version\": \"1.0\", \"normal_general\": null, \"deepnight_general\": null,"
               " \"normal_dedicated\": {}, \"deepnight_whitelist_dedicated\": {},"
               " \"deepnight_blacklist\": {\"id\": \"深夜\", \"name\": \"黑\", \"affixes\": []}}");
    button(page, "导入预设")->click();
    EXPECT_EQ(last_bar(page)->title(), "导入成功");
    EXPECT_EQ(read_text(data_file("presets.json.backup")), original);
    // Written in the store's own form: the slot names the id, text stays as is.
    const std::string written = read_text(data_file("presets.json"));
    EXPECT_EQ(Json::parse(written)["deepnight_blacklist"]["id"], "deepnight_blacklist");
    EXPECT_NE(written.find("\"黑\""), std::string::npos);
    EXPECT_EQ(imported.count(), 1);
}

// Before an import replaces them, the player sees what the presets now hold
// and what the file would put in their place; "no" changes nothing.
TEST_F(SettingsPageTest, ImportSaysWhatItReplacesAndAsksFirst) {
    using tessera::test::affix_entry;
    const std::string vigor = affix_entry(7000002);
    {
        tessera::PresetManager store;
        store.update_general_preset(RelicMode::NORMAL, {vigor, affix_entry(7000502)});
        store.create_dedicated_preset(RelicMode::NORMAL, "甲", {vigor});
    }
    const std::string before = read_text(data_file("presets.json"));
    const fs::path source = app_root() / "他人的预设.json";
    Json other = Json::parse(
        R"({"version": "1.0", "normal_general": {"name": "通用", "affixes": []},
            "deepnight_general": null, "normal_dedicated": {},
            "deepnight_whitelist_dedicated": {"a": {"name": "A", "affixes": []},
                                              "b": {"name": "B", "affixes": []}},
            "deepnight_blacklist": {"name": "黑", "affixes": []}})");
    other["normal_general"]["affixes"].push_back(vigor);
    other["deepnight_blacklist"]["affixes"].push_back(affix_entry(6800000));  // a curse
    write_text(source, other.dump());
    ScriptedSettingsPage page;
    QSignalSpy imported(&page, &SettingsPage::presets_imported);
    page.open_answer = QString::fromStdString(source.string());
    page.confirm_answer = false;
    button(page, "导入预设")->click();
    ASSERT_EQ(page.questions.size(), 1) << last_bar(page)->content().toStdString();
    EXPECT_EQ(page.questions[0].toStdString(),
              "确认导入预设|导入会替换当前的全部预设，当前的预设文件另存为 presets.json.backup。\n\n"
              "当前预设：\n"
              "普通：通用预设 2 条词条，专用预设 1 个\n"
              "深夜：通用预设 0 条词条，专用预设 0 个，黑名单 0 条词条\n\n"
              "将导入（他人的预设.json）：\n"
              "普通：通用预设 1 条词条，专用预设 0 个\n"
              "深夜：通用预设 0 条词条，专用预设 2 个，黑名单 1 条词条\n\n"
              "确定要导入吗？");
    EXPECT_EQ(read_text(data_file("presets.json")), before);
    EXPECT_FALSE(fs::exists(data_file("presets.json.backup")));
    EXPECT_EQ(imported.count(), 0);

    page.confirm_answer = true;
    button(page, "导入预设")->click();
    EXPECT_EQ(imported.count(), 1);
    EXPECT_EQ(read_text(data_file("presets.json.backup")), before);
}

// An import whose write fails leaves the backup of the import before, or
// its absence, as it was; the next import that succeeds replaces it.
TEST_F(SettingsPageTest, FailedImportLeavesThePreviousBackupAsItWas) {
    const std::string original = "{\"version\": \"1.0\"}";
    const fs::path source = app_root() / "import.json";
    Json big = Json::parse(R"({"version": "1.0", "normal_general": null, "deepnight_general": null,
        "normal_dedicated": {}, "deepnight_whitelist_dedicated": {}, "deepnight_blacklist": null})");
    big["normal_dedicated"]["a"] = {{"name", std::string(4000, 'x')}, {"affixes", Json::array()}};
    write_text(source, big.dump());
    const auto preset_files = [&] {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(app_root() / "data"))
            if (entry.path().filename().string().rfind("presets", 0) == 0)
                files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::string previous_backups[] = {"{\"上次导入之前\": true}", ""};  // "": none
    for (const std::string& previous : previous_backups) {
        SCOPED_TRACE(previous.empty() ? "no backup yet" : "an earlier backup");
        fs::remove_all(app_root() / "data");
        write_text(data_file("presets.json"), original);
        if (!previous.empty())
            write_text(data_file("presets.json.backup"), previous);
        ScriptedSettingsPage page;
        QSignalSpy imported(&page, &SettingsPage::presets_imported);
        page.open_answer = QString::fromStdString(source.string());
        {
            // Room for the backup of the small file, none for the big import.
            tessera::test::FileSizeLimit limit(1024);
            button(page, "导入预设")->click();
        }
        EXPECT_EQ(last_bar(page)->title(), "导入失败");
        EXPECT_EQ(imported.count(), 0);
        EXPECT_EQ(read_text(data_file("presets.json")), original);
        const std::vector<std::string> files = preset_files();
        if (previous.empty()) {
            EXPECT_EQ(files, std::vector<std::string>{"presets.json"});
        } else {
            EXPECT_EQ(files, (std::vector<std::string>{"presets.json", "presets.json.backup"}));
            EXPECT_EQ(read_text(data_file("presets.json.backup")), previous);
        }

        button(page, "导入预设")->click();
        EXPECT_EQ(last_bar(page)->title(), "导入成功");
        EXPECT_EQ(read_text(data_file("presets.json.backup")), original);
        EXPECT_EQ(preset_files(), (std::vector<std::string>{"presets.json", "presets.json.backup"}))
            << "nothing left beside the file and its backup";
    }
}

}  // namespace

namespace {

// Values the user did not touch are written back exactly as they were read.
TEST_F(SettingsPageTest, UntouchedValuesAreWrittenBackAsRead) {
    const std::string long_path = "D:/" + std::string(40000, 's');
    write_text(settings_file(), "{\"template_threshold\": 0.123456789, \"steam_path\": \"" +
                                    long_path + "\"}");
    ScriptedSettingsPage page;
    QSignalSpy steam_changed(&page, &SettingsPage::steam_path_changed);
    switch_at(page, OCR_DEBUG)->click();
    EXPECT_EQ(saved()["template_threshold"].get<double>(), 0.123456789);
    EXPECT_EQ(saved()["steam_path"], long_path);
    EXPECT_EQ(steam_changed.count(), 0);
}

}  // namespace
