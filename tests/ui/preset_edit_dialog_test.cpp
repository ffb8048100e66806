#include "ui/dialogs/preset_edit_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ui/widgets/line_edit.h"

using tessera::Preset;
using tessera::PresetEditDialog;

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

Preset preset_with(const std::vector<std::string>& affixes) {
    return {"id-1", "旧名称", "normal_whitelist", affixes, false, true};
}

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

void tick(PresetEditDialog& dialog, const QString& text) {
    dialog.affix_list()->findItems(text, Qt::MatchExactly).first()->setCheckState(Qt::Checked);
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

TEST(PresetEditDialogTest, EditListsTickedAffixesFirstInCodePointOrder) {
    // "Ａ" (U+FF21) sorts before "𠀀" (U+20000) by code point, after it by UTF-16 unit.
    const std::vector<std::string> vocabulary = {"中", "𠀀", "b", "Ａ", "a", "b", "丁"};
    ScriptedDialog dialog(vocabulary, preset_with({"𠀀", "b", "Ａ", "不在词条库"}), false);
    EXPECT_EQ(dialog.windowTitle(), "编辑预设");
    EXPECT_EQ(dialog.name_edit()->text(), "旧名称");
    EXPECT_EQ(texts(dialog), (QStringList{"b", "b", "Ａ", "𠀀", "a", "丁", "中"}));
    EXPECT_EQ(dialog.count_label()->text(), "已选择: 4 条");
    EXPECT_TRUE(has_label(dialog, "词条列表 (共 7 条):"));

    QSignalSpy saved(&dialog, &PresetEditDialog::preset_saved);
    button(dialog, "保存")->click();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].toString(), "id-1");
    EXPECT_EQ(saved[0][1].toString(), "旧名称");
    EXPECT_EQ(saved[0][2].toStringList(), (QStringList{"b", "b", "Ａ", "𠀀"}))
        << "the duplicate is kept twice and the affix missing from the vocabulary is dropped";

    ScriptedDialog create({"中", "a", "b"}, std::nullopt, false);
    EXPECT_EQ(create.windowTitle(), "创建预设");
    EXPECT_EQ(texts(create), (QStringList{"中", "a", "b"}));
    EXPECT_EQ(create.count_label()->text(), "已选择: 0 条");
}

TEST(PresetEditDialogTest, SearchFiltersAndBatchButtonsTouchOnlyVisibleItems) {
    ScriptedDialog dialog({"Attack Up", "attack down", "防御提升", "HP"}, std::nullopt, true);
    EXPECT_EQ(dialog.name_edit(), nullptr);
    EXPECT_TRUE(has_label(dialog, "通用预设词条选择"));

    dialog.search_edit()->setText("ATTACK");
    EXPECT_EQ(texts(dialog, true), (QStringList{"Attack Up", "attack down"}));
    EXPECT_EQ(dialog.total_label()->text(), "词条列表 (显示 2 条，共 4 条):");
    button(dialog, "全选")->click();
    dialog.search_edit()->setText("hp");
    button(dialog, "反选")->click();
    EXPECT_EQ(dialog.count_label()->text(), "已选择: 3 条") << "hidden ticks count";
    EXPECT_EQ(dialog.get_selected_affixes(), (QStringList{"Attack Up", "attack down", "HP"}));
    button(dialog, "全不选")->click();
    EXPECT_EQ(dialog.count_label()->text(), "已选择: 2 条");

    dialog.search_edit()->setText("没有这条");
    EXPECT_TRUE(texts(dialog, true).isEmpty());
    EXPECT_FALSE(dialog.no_match_label()->isHidden());
    EXPECT_EQ(dialog.no_match_label()->text(), "没有包含「没有这条」的词条");
    EXPECT_TRUE(dialog.affix_list()->isHidden());

    dialog.search_edit()->clear();
    EXPECT_EQ(texts(dialog, true).size(), 4);
    EXPECT_TRUE(dialog.no_match_label()->isHidden());
    EXPECT_FALSE(dialog.affix_list()->isHidden());
    EXPECT_EQ(dialog.total_label()->text(), "词条列表 (共 4 条):");
    tick(dialog, "防御提升");
    EXPECT_EQ(dialog.count_label()->text(), "已选择: 3 条") << "a single tick refreshes the count";
    EXPECT_EQ(dialog.get_selected_affixes(), (QStringList{"Attack Up", "attack down", "防御提升"}));
}

TEST(PresetEditDialogTest, TheBlacklistHasItsOwnTitle) {
    const Preset blacklist{"deepnight_blacklist", "深夜黑名单", "deepnight_blacklist", {}, false, true};
    ScriptedDialog dialog({"降低最大血量"}, blacklist, true);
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
        ScriptedDialog dialog({"a", "b"}, std::nullopt, c.general);
        dialog.show();
        if (!c.general) {
            dialog.name_edit()->setText(QString::fromUtf8(c.name));
        }
        if (c.ticked) {
            tick(dialog, "b");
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
            EXPECT_EQ(saved[0][2].toStringList(), QStringList{"b"});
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
        ScriptedDialog dialog({"a", "b"}, std::nullopt, false);
        dialog.answer = c.give_up;
        dialog.show();
        dialog.name_edit()->setText(QString::fromUtf8(c.name));
        if (c.ticked) {
            tick(dialog, "a");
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
        ScriptedDialog dialog({"a"}, std::nullopt, false);
        dialog.show();
        dialog.name_edit()->setText("名字");
        tick(dialog, "a");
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
