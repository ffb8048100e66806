#include "ui/dialogs/preset_edit_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/preset_manager/preset_vocabulary.h"
#include "core/utils/path_text.h"
#include "support/game_text.h"
#include "support/temp_roots.h"
#include "ui/dialogs/affix_check_list.h"
#include "ui/widgets/line_edit.h"

using tessera::Preset;
using tessera::PresetEditDialog;
using tessera::test::affix_entries;
using tessera::test::affix_entry;

namespace {

// Answers the dialog's questions instead of a user and notes what was asked.
class ScriptedDialog : public PresetEditDialog {
  public:
    using PresetEditDialog::PresetEditDialog;
    bool answer = true;
    QStringList asked;

  protected:
    bool _confirm(const QString& title, const QString& text) override {
        asked << title + "|" + text;
        return answer;
    }
    void _show_error(const QString& title, const QString& text) override {
        asked << title + "|" + text;
    }
};

// Invented: a text the game does not have, as a player's file may hold.
const std::string UNKNOWN = "玩家自己写的词条（游戏中没有）";

Preset preset_with(const std::vector<std::string>& affixes) {
    return {"id-1", "旧名称", "normal_whitelist", affixes, false, true};
}

QString entry(std::int64_t id) {
    return QString::fromStdString(affix_entry(id));
}

std::vector<std::string> shipped_vocabulary(const char* file) {
    return tessera::read_vocabulary_file(
               tessera::utf8_from_path(tessera::test::source_root() / "data" / file))
        .entries;
}

// Every row's text, group headers included.
QStringList texts(const PresetEditDialog& dialog, bool visible_only = false) {
    QStringList list;
    for (int row = 0; row < dialog.affix_list()->count(); ++row) {
        const QListWidgetItem* item = dialog.affix_list()->item(row);
        if (!visible_only || !item->isHidden()) {
            list << item->text();
        }
    }
    return list;
}

QListWidgetItem* item(PresetEditDialog& dialog, const QString& text) {
    const auto found = dialog.affix_list()->findItems(text, Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << text.toStdString();
    return found.first();
}

QListWidgetItem* item_starting(PresetEditDialog& dialog, const QString& text) {
    return dialog.affix_list()->findItems(text, Qt::MatchStartsWith).first();
}

// Vigor +1 and +2.
std::vector<std::string> two_entries() {
    return affix_entries({7000000, 7000001});
}

void tick(PresetEditDialog& dialog, const QString& text) {
    item(dialog, text)->setCheckState(Qt::Checked);
}

QPushButton* button(QWidget& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == text) {
            return b;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

bool has_label(QWidget& dialog, const QString& text) {
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == text) {
            return true;
        }
    }
    return false;
}

TEST(PresetEditDialogTest, EditTicksAffixesAtTheTopOfTheirGroupsAndListsUnknownOnesFirst) {
    // Vigor +1..+3, physical attack up, a 【追踪者】 effect, max HP up.
    const std::vector<std::string> vocabulary =
        affix_entries({7000000, 7000001, 7000002, 7001400, 7010500, 7000090});
    const QString unknown = QString::fromStdString(UNKNOWN);
    ScriptedDialog dialog(
        vocabulary, preset_with({affix_entry(7000002), UNKNOWN, affix_entry(7001400)}), false);
    EXPECT_EQ(dialog.windowTitle(), "编辑预设");
    EXPECT_EQ(dialog.name_edit()->text(), "旧名称");
    const QString tracker = QString::fromStdString(affix_entry(7010500)).section("】", 0, 0) + "】";
    EXPECT_EQ(texts(dialog),
              (QStringList{"游戏中没有此词条 (1)", unknown, "属性 (3)", entry(7000002),
                           entry(7000000), entry(7000001), "攻击力 (1)", entry(7001400),
                           tracker + " (1)", entry(7010500), "其他 (1)", entry(7000090)}));
    QStringList ticked;
    for (int row = 0; row < dialog.affix_list()->count(); ++row) {
        const QListWidgetItem* item = dialog.affix_list()->item(row);
        const bool header = tessera::AffixCheckList::is_header(item);
        EXPECT_EQ(bool(item->flags() & Qt::ItemIsUserCheckable), !header)
            << item->text().toStdString();
        EXPECT_EQ(bool(item->flags() & Qt::ItemIsSelectable), !header)
            << item->text().toStdString();
        if (item->checkState() == Qt::Checked) {
            ticked << item->text();
        }
    }
    EXPECT_EQ(ticked, (QStringList{unknown, entry(7000002), entry(7001400)}));
    EXPECT_EQ(dialog.count_label()->text(), "已选择: 3 条");
    EXPECT_EQ(dialog.total_label()->text(), "词条列表 (共 7 条):") << "headers are no entries";

    const QListWidgetItem* marked = item(dialog, unknown);
    EXPECT_TRUE(marked->toolTip().contains("游戏中没有此词条")) << marked->toolTip().toStdString();
    EXPECT_NE(marked->foreground().color(), item(dialog, entry(7000000))->foreground().color());
    EXPECT_TRUE(item(dialog, entry(7000000))->toolTip().isEmpty());

    QSignalSpy saved(&dialog, &PresetEditDialog::preset_saved);
    button(dialog, "保存")->click();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].toString(), "id-1");
    EXPECT_EQ(saved[0][1].toString(), "旧名称");
    EXPECT_EQ(saved[0][2].toStringList(), (QStringList{unknown, entry(7000002), entry(7001400)}))
        << "the unknown affix is kept while ticked";

    ScriptedDialog untick(vocabulary, preset_with({UNKNOWN, affix_entry(7001400)}), false);
    QSignalSpy resaved(&untick, &PresetEditDialog::preset_saved);
    item(untick, unknown)->setCheckState(Qt::Unchecked);
    button(untick, "保存")->click();
    ASSERT_EQ(resaved.count(), 1);
    EXPECT_EQ(resaved[0][2].toStringList(), QStringList{entry(7001400)});

    ScriptedDialog create(vocabulary, std::nullopt, false);
    EXPECT_EQ(create.windowTitle(), "创建预设");
    EXPECT_EQ(texts(create).first(), "属性 (3)");
    EXPECT_EQ(create.count_label()->text(), "已选择: 0 条");
}

TEST(PresetEditDialogTest, SearchIgnoresFullWidthDigitsAndPlusAndHidesEmptyGroups) {
    const std::vector<std::string> vocabulary = shipped_vocabulary("normal.txt");
    ScriptedDialog dialog(vocabulary, std::nullopt, true);
    EXPECT_EQ(dialog.name_edit(), nullptr);
    EXPECT_TRUE(has_label(dialog, "通用预设词条选择"));

    // Vigor +3 as the vocabulary and as the screen writes it, each also without its plus.
    const QString vigor_3 = entry(7000002);
    const QString on_screen = QString::fromStdString(tessera::test::shown_text(7000002));
    const QString no_plus = QString(on_screen).remove("＋");
    const QStringList typings = {vigor_3, on_screen, no_plus, QString(vigor_3).remove("+")};
    ASSERT_NE(on_screen, vigor_3);
    const QString attributes = item_starting(dialog, "属性 (")->text();
    for (const QString& typed : typings) {
        dialog.search_edit()->setText(typed);
        EXPECT_EQ(texts(dialog, true), (QStringList{attributes, vigor_3})) << typed.toStdString();
        EXPECT_EQ(dialog.total_label()->text(),
                  QString("词条列表 (显示 1 条，共 %1 条):").arg(vocabulary.size()));
    }

    // A character's name shows that character's group and nothing else.
    const QString tracker = entry(7010500).section("】", 0, 0).mid(1);
    dialog.search_edit()->setText(tracker);
    const QStringList shown = texts(dialog, true);
    ASSERT_GT(shown.size(), 2);
    EXPECT_EQ(shown.first(), "【" + tracker + "】 (" + QString::number(shown.size() - 1) + ")");
    for (const QString& text : shown.mid(1)) {
        EXPECT_TRUE(text.startsWith("【" + tracker + "】")) << text.toStdString();
    }

    // Batch buttons touch only what the search shows, and headers never.
    button(dialog, "全选")->click();
    dialog.search_edit()->setText(no_plus);
    button(dialog, "反选")->click();
    EXPECT_EQ(dialog.count_label()->text(), QString("已选择: %1 条").arg(shown.size()))
        << "hidden ticks count";
    EXPECT_EQ(dialog.get_selected_affixes(), QStringList{vigor_3} + shown.mid(1))
        << "in list order: the attributes come before the characters";
    button(dialog, "全不选")->click();
    EXPECT_EQ(dialog.get_selected_affixes(), shown.mid(1));

    dialog.search_edit()->setText("没有这条");  // a search text, not an effect
    EXPECT_TRUE(texts(dialog, true).isEmpty()) << "no header stays for an empty group";
    EXPECT_FALSE(dialog.no_match_label()->isHidden());
    EXPECT_EQ(dialog.no_match_label()->text(), "没有包含「没有这条」的词条");
    EXPECT_TRUE(dialog.affix_list()->isHidden());

    dialog.search_edit()->clear();
    EXPECT_EQ(texts(dialog, true), texts(dialog));
    EXPECT_TRUE(dialog.no_match_label()->isHidden());
    EXPECT_FALSE(dialog.affix_list()->isHidden());
    EXPECT_EQ(dialog.total_label()->text(), QString("词条列表 (共 %1 条):").arg(vocabulary.size()));
    item(dialog, vigor_3)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.count_label()->text(), QString("已选择: %1 条").arg(shown.size()))
        << "a single tick refreshes the count";
}

TEST(PresetEditDialogTest, TheBlacklistHasItsOwnTitle) {
    const Preset blacklist{"deepnight_blacklist", "深夜黑名单", "deepnight_blacklist", {}, false, true};
    ScriptedDialog dialog({affix_entry(6850500)}, blacklist, true);  // a curse
    EXPECT_EQ(dialog.windowTitle(), "编辑黑名单");
    EXPECT_TRUE(has_label(dialog, "黑名单词条选择"));
    EXPECT_FALSE(has_label(dialog, "通用预设词条选择"));
}

TEST(PresetEditDialogTest, SaveRefusesMissingNameOrAffixesAndStaysOpen) {
    struct Case {
        bool general;
        const char* name;
        bool ticked;
        const char* refusal;  // nullptr: saved
        const char* saved_name;
    };
    const Case cases[] = {
        {false, " \t\u3000", true, "错误|请输入预设名称", nullptr},
        {false, "名字", false, "错误|请至少选择一条词条", nullptr},
        {true, "", false, "错误|请至少选择一条词条", nullptr},
        {false, "  名字 ", true, nullptr, "名字"},
        {true, "", true, nullptr, "通用预设"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.general ? " general" : " dedicated"));
        ScriptedDialog dialog(two_entries(), std::nullopt, c.general);
        dialog.show();
        if (!c.general) {
            dialog.name_edit()->setText(QString::fromUtf8(c.name));
        }
        if (c.ticked) {
            tick(dialog, entry(7000001));
        }
        QSignalSpy saved(&dialog, &PresetEditDialog::preset_saved);
        button(dialog, "保存")->click();
        if (c.refusal) {
            EXPECT_EQ(dialog.asked, QStringList{c.refusal});
            EXPECT_EQ(saved.count(), 0);
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_TRUE(dialog.asked.isEmpty());
            ASSERT_EQ(saved.count(), 1) << "the close after a save emits nothing more";
            EXPECT_EQ(saved[0][0].toString(), "");
            EXPECT_EQ(saved[0][1].toString(), QString::fromUtf8(c.saved_name));
            EXPECT_EQ(saved[0][2].toStringList(), QStringList{entry(7000001)});
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
}

TEST(PresetEditDialogTest, FrameCloseSavesUnlessTheUserGivesUp) {
    struct Case {
        const char* name;
        bool ticked;
        bool give_up;  // the answer to the question, if one is asked
        const char* question;
        bool saves;
        bool stays_open;
    };
    const Case cases[] = {
        {"名字", true, true, nullptr, true, false},
        {"", true, true, "提示|预设名称为空，是否放弃保存？", false, false},
        {"", true, false, "提示|预设名称为空，是否放弃保存？", false, true},
        {"", false, false, "提示|预设名称为空，是否放弃保存？", false, true},
        {"名字", false, true, "提示|未选择任何词条，是否放弃保存？", false, false},
        {"名字", false, false, "提示|未选择任何词条，是否放弃保存？", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.ticked ? " ticked" : " none ticked"));
        ScriptedDialog dialog(two_entries(), std::nullopt, false);
        dialog.answer = c.give_up;
        dialog.show();
        dialog.name_edit()->setText(QString::fromUtf8(c.name));
        if (c.ticked) {
            tick(dialog, entry(7000000));
        }
        QSignalSpy saved(&dialog, &PresetEditDialog::preset_saved);
        dialog.close();
        EXPECT_EQ(dialog.asked, c.question ? QStringList{c.question} : QStringList{});
        EXPECT_EQ(saved.count(), c.saves ? 1 : 0);
        EXPECT_EQ(dialog.isVisible(), c.stays_open);
    }
}

TEST(PresetEditDialogTest, CancelAndEscapeCloseWithoutAWord) {
    for (const bool escape : {false, true}) {
        ScriptedDialog dialog(two_entries(), std::nullopt, false);
        dialog.show();
        dialog.name_edit()->setText("名字");
        tick(dialog, entry(7000000));
        QSignalSpy saved(&dialog, &PresetEditDialog::preset_saved);
        if (escape) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            button(dialog, "取消")->click();
        }
        EXPECT_FALSE(dialog.isVisible()) << escape;
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(saved.count(), 0);
        EXPECT_TRUE(dialog.asked.isEmpty());
    }
}

}  // namespace
