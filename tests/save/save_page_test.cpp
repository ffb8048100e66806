// The save page driven as a player would: back up, list, rename, restore, delete.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <deque>

#include "core/utils/json_file.h"
#include "support/save_fixture.h"
#include "support/widget_lookup.h"
#include "ui/pages/page_save.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/info_bar.h"

namespace fs = std::filesystem;
using tessera::InfoBar;
using tessera::SavePage;

namespace {

// Answers the dialogs instead of a player; each question takes the next answer.
class ScriptedSavePage : public SavePage {
  public:
    std::deque<std::optional<QString>> names;
    std::deque<bool> confirmations;
    QStringList questions;

  protected:
    std::optional<QString> _ask_name(const QString& title, const QString&,
                                     const QString& text) override {
        questions << title + "|" + text;
        return take(names);
    }
    bool _confirm(const QString& title, const QString& text) override {
        questions << title + "|" + text;
        return take(confirmations);
    }

  private:
    template <typename T>
    static T take(std::deque<T>& answers) {
        EXPECT_FALSE(answers.empty()) << "an unexpected dialog";
        if (answers.empty())
            return T{};
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class SavePageTest : public tessera::test::SaveStoreTest {
  protected:
    void SetUp() override {
        SaveStoreTest::SetUp();
        write_login_file(tessera::test::login_file(
            {{ALICE, {{"AccountName", "alice"}, {"PersonaName", "Alice"}, {"MostRecent", "1"}}},
             {BOB, {{"AccountName", "bob"}, {"PersonaName", "Bob"}}}}));
        write_text(data_file("settings.json"),
                   tessera::dump_json({{"steam_path", steam_dir().string()}}));
    }

    static QStringList label_texts(QWidget& parent) {
        QStringList texts;
        for (QLabel* label : parent.findChildren<QLabel*>()) {
            texts << label->text();
        }
        return texts;
    }

    static QList<QWidget*> rows(QWidget& page) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.findChildren<QWidget*>("BackupRow");
    }

    static QString row_name(QWidget* row) { return row->findChildren<QLabel*>().at(0)->text(); }

    static void press(QWidget& parent, const QString& caption) {
        QPushButton* pressed = tessera::test::find_button(parent, caption);
        ASSERT_TRUE(pressed && pressed->isEnabled()) << caption.toStdString();
        QTest::mouseClick(pressed, Qt::LeftButton);
    }

    static void expect_bar(QWidget& page, InfoBar::Kind kind, const QString& title,
                           const QString& text) {
        const auto bars = page.findChildren<InfoBar*>();
        ASSERT_FALSE(bars.isEmpty());
        EXPECT_EQ(bars.last()->kind(), kind);
        EXPECT_EQ(bars.last()->title(), title);
        EXPECT_EQ(bars.last()->content(), text);
    }

    static tessera::ComboBox* combo(QWidget& page) { return page.findChild<tessera::ComboBox*>(); }
};

TEST_F(SavePageTest, BackUpListRenameRestoreDelete) {
    write_file(save_file(ALICE), std::string(2621440, 's'), 1740839107);
    ScriptedSavePage page;
    ASSERT_EQ(combo(page)->count(), 2);
    EXPECT_EQ(combo(page)->itemText(0), "Alice (76561198000000001) [最近登录]");
    EXPECT_EQ(combo(page)->itemText(1), "Bob (76561198000000002)");
    EXPECT_EQ(page.selected_user(), ALICE);
    const QStringList labels = label_texts(page);
    EXPECT_TRUE(labels.contains("Steam路径: " + QString::fromStdString(steam_dir().string())));
    EXPECT_TRUE(
        labels.contains("存档目录: " + QString::fromStdString((appdata() / "Nightreign").string())))
        << "the Steam folder stands on the line above, so only the save folder is added";
    EXPECT_TRUE(labels.contains("存档状态: 已找到 (2.5 MB)"));
    EXPECT_TRUE(labels.contains(
        "最后修改: " + QDateTime::fromSecsSinceEpoch(1740839107).toString("yyyy-MM-dd HH:mm:ss")));
    EXPECT_TRUE(labels.contains("暂无备份"));
    EXPECT_TRUE(rows(page).isEmpty());

    // Back up: the name is trimmed; the same name again is refused.
    page.names = {QString("  第一关  "), QString("第一关"), std::nullopt};
    press(page, "备份存档");
    expect_bar(page, InfoBar::Kind::SUCCESS, "备份成功", "备份成功: 第一关");
    press(page, "备份存档");
    expect_bar(page, InfoBar::Kind::ERROR, "备份失败", "已存在同名备份: 第一关");
    press(page, "备份存档");  // cancelled
    ASSERT_EQ(rows(page).size(), 1);
    EXPECT_EQ(row_name(rows(page)[0]), "第一关");
    EXPECT_TRUE(label_texts(*rows(page)[0]).contains("2.5 MB"));
    EXPECT_FALSE(label_texts(page).contains("暂无备份"));

    // Rename: an empty answer does nothing, then a real one.
    page.names = {QString("   "), QString("Boss前")};
    press(*rows(page)[0], "重命名");
    EXPECT_EQ(page.questions.last(), "重命名备份|第一关");
    EXPECT_EQ(row_name(rows(page)[0]), "第一关");
    press(*rows(page)[0], "重命名");
    expect_bar(page, InfoBar::Kind::SUCCESS, "重命名成功", "重命名成功: Boss前");
    ASSERT_EQ(rows(page).size(), 1);
    EXPECT_EQ(row_name(rows(page)[0]), "Boss前");

    // Restore: No keeps the save; Yes replaces it and keeps the old one as .bak.
    write_file(save_file(ALICE), "played on", 1740900000);
    page.confirmations = {false, true};
    press(*rows(page)[0], "恢复");
    EXPECT_EQ(page.questions.last(), "确认恢复|确定要恢复备份 \"Boss前\" 吗？\n当前存档将被覆盖。");
    EXPECT_EQ(read_text(save_file(ALICE)), "played on");
    press(*rows(page)[0], "恢复");
    expect_bar(page, InfoBar::Kind::SUCCESS, "恢复成功", "存档恢复成功");
    EXPECT_EQ(read_text(save_file(ALICE)), std::string(2621440, 's'));
    EXPECT_EQ(read_text(save_file(ALICE).string() + ".bak"), "played on");
    EXPECT_TRUE(label_texts(page).contains("存档状态: 已找到 (2.5 MB)"));
    EXPECT_TRUE(label_texts(page).contains(
        "最后修改: " + QDateTime::fromSecsSinceEpoch(1740839107).toString("yyyy-MM-dd HH:mm:ss")));

    // Delete: No keeps it, Yes removes it.
    page.confirmations = {false, true};
    press(*rows(page)[0], "删除");
    EXPECT_EQ(page.questions.last(), "确认删除|确定要删除备份 \"Boss前\" 吗？\n此操作不可撤销。");
    ASSERT_EQ(rows(page).size(), 1);
    press(*rows(page)[0], "删除");
    expect_bar(page, InfoBar::Kind::SUCCESS, "删除成功", "删除成功");
    EXPECT_TRUE(rows(page).isEmpty());
    EXPECT_TRUE(label_texts(page).contains("暂无备份"));
    EXPECT_TRUE(page.names.empty() && page.confirmations.empty());
}

TEST_F(SavePageTest, AnAccountWithoutSaveStillRestoresItsBackups) {
    write_file(backup_file(BOB, "bob's"), "bob's backup");
    ScriptedSavePage page;
    combo(page)->setCurrentIndex(1);
    EXPECT_TRUE(label_texts(page).contains("存档状态: 未找到存档文件"));
    EXPECT_FALSE(tessera::test::find_button(page, "备份存档")->isEnabled());
    ASSERT_EQ(rows(page).size(), 1);
    page.confirmations = {true};
    press(*rows(page)[0], "恢复");
    EXPECT_EQ(read_text(save_file(BOB)), "bob's backup");
    EXPECT_TRUE(label_texts(page).contains("存档状态: 已找到 (1 KB)")) << "below a megabyte in KB";
}

// A save-load run backs the save up while the page is hidden.
TEST_F(SavePageTest, ShowingThePageAgainListsBackupsMadeElsewhere) {
    write_file(save_file(ALICE), "save");
    ScriptedSavePage page;
    page.show();
    EXPECT_TRUE(rows(page).isEmpty());
    page.hide();
    write_file(backup_file(ALICE, "sl_auto_backup"), "save");
    page.show();
    ASSERT_EQ(rows(page).size(), 1);
    EXPECT_EQ(row_name(rows(page)[0]), "sl_auto_backup");
}

TEST_F(SavePageTest, ChangingTheSteamFolder) {
    write_file(backup_file(ALICE, "a"), "A");
    ScriptedSavePage page;
    ASSERT_EQ(rows(page).size(), 1);

    const fs::path empty_steam = app_root() / "EmptySteam";
    page.update_steam_path(QString::fromStdString(empty_steam.string()));
    ASSERT_EQ(combo(page)->count(), 1);
    EXPECT_EQ(combo(page)->itemText(0), "未检测到Steam用户");
    EXPECT_EQ(page.selected_user(), "");
    QStringList labels = label_texts(page);
    EXPECT_TRUE(labels.contains("Steam路径: " + QString::fromStdString(empty_steam.string())));
    EXPECT_TRUE(labels.contains("存档状态: 未选择用户"));
    EXPECT_FALSE(tessera::test::find_button(page, "备份存档")->isEnabled());
    EXPECT_TRUE(rows(page).isEmpty());
    EXPECT_FALSE(labels.contains("暂无备份"));

    page.update_steam_path("");
    EXPECT_TRUE(label_texts(page).contains("Steam路径: 未检测到"));

    page.update_steam_path(QString::fromStdString(steam_dir().string()));
    EXPECT_EQ(page.selected_user(), ALICE);
    EXPECT_EQ(rows(page).size(), 1);
}

TEST_F(SavePageTest, WithoutSettingsOrSteamItSaysSoAndNamesTheFoldersItLookedIn) {
    fs::remove(data_file("settings.json"));
    tessera::test::ScopedEnv no_appdata("APPDATA", std::nullopt);
    ScriptedSavePage page;
    EXPECT_EQ(combo(page)->itemText(0), "未检测到Steam用户");
    const QStringList labels = label_texts(page);
    EXPECT_TRUE(labels.contains("Steam路径: 未检测到，请在设置中配置"));
    const tessera::SaveLocations found = tessera::SaveManager::find_locations("");
    EXPECT_TRUE(labels.contains(QString::fromStdString(found.steam_note + "\n" + found.save_note)))
        << labels.join("|").toStdString();
}

}  // namespace
