#include "ui/components/preset_panel.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <functional>

#include "core/preset_manager/preset_manager.h"
#include "support/file_size_limit.h"
#include "support/game_text.h"
#include "support/temp_roots.h"
#include "ui/components/preset_card.h"
#include "ui/dialogs/affix_check_list.h"
#include "ui/dialogs/preset_edit_dialog.h"
#include "ui/widgets/info_bar.h"
#include "ui/widgets/line_edit.h"

using tessera::InfoBar;
using tessera::PresetCard;
using tessera::PresetEditDialog;
using tessera::PresetManager;
using tessera::PresetPanel;
using tessera::PresetPanelOptions;
using tessera::RelicMode;
using tessera::test::affix_entry;
using Entries = std::vector<std::string>;

namespace {

QString entry(std::int64_t id) {
    return QString::fromStdString(affix_entry(id));
}

// Vigor +3, Mind +3 and Strength +3; a deep-night effect (sorceries up); a curse.
const std::int64_t VIGOR = 7000002, MIND = 7000502, STRENGTH = 7000302;
const std::int64_t DEEP = 6611200, CURSE = 6850500;

// Plays the user: the edit dialog is driven by `script` instead of being run,
// and every question gets `answer`.
class ScriptedPanel : public PresetPanel {
  public:
    using PresetPanel::PresetPanel;
    std::function<void(PresetEditDialog&)> script;
    int dialogs = 0;
    bool answer = true;
    QStringList asked;

  protected:
    void _run_dialog(PresetEditDialog& dialog) override {
        ++dialogs;
        if (script) {
            script(dialog);
        }
    }
    bool _confirm(const QString& title, const QString& text) override {
        asked << title + "|" + text;
        return answer;
    }
    void _show_error(const QString& title, const QString& text) override {
        asked << title + "|" + text;
    }
};

// Names the dialog's preset, ticks the given entries and presses "保存".
std::function<void(PresetEditDialog&)> save_with(const QString& name, const QStringList& ticks) {
    return [=](PresetEditDialog& dialog) {
        if (dialog.name_edit()) {
            dialog.name_edit()->setText(name);
        }
        for (const QString& text : ticks) {
            dialog.affix_list()
                ->findItems(text, Qt::MatchExactly)
                .first()
                ->setCheckState(Qt::Checked);
        }
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == "保存") {
                button->click();
            }
        }
    };
}

class PresetPanelTest : public tessera::test::TempRootsTest {
  protected:
    void SetUp() override {
        TempRootsTest::SetUp();  // the checkout's vocabularies
        store_.emplace();
    }

    PresetManager& store() { return *store_; }

    // The list from top to bottom: a card's preset name or a button's text.
    static QStringList items(PresetPanel& panel) {
        QStringList names;
        QLayout* list = panel.findChild<QScrollArea*>()->widget()->layout();
        for (int i = 0; i < list->count(); ++i) {
            QWidget* widget = list->itemAt(i)->widget();
            if (auto* card = qobject_cast<PresetCard*>(widget)) {
                names << card->findChildren<QLabel*>().first()->text();
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                names << "[" + button->text() + "]";
            }
        }
        return names;
    }

    static QStringList labels(const QWidget& card) {
        QStringList texts;
        for (const QLabel* label : card.findChildren<QLabel*>()) {
            texts << label->text();
        }
        return texts;
    }

    static PresetCard* card(PresetPanel& panel, const std::string& id) {
        for (PresetCard* card : panel.findChildren<PresetCard*>()) {
            if (card->preset_id().toStdString() == id) {
                return card;
            }
        }
        return nullptr;
    }

    static QPushButton* button(QWidget& panel, const QString& text) {
        for (QPushButton* b : panel.findChildren<QPushButton*>()) {
            if (b->text() == text) {
                return b;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    static QString last_bar(QWidget& host) {
        const auto bars = host.findChildren<InfoBar*>();
        return bars.isEmpty() ? QString() : bars.last()->title() + "|" + bars.last()->content();
    }

    std::optional<PresetManager> store_;
};

TEST_F(PresetPanelTest, ListsTheModesPresetsWithTheBlacklistAfterTheCreationButton) {
    const std::string a =
        *store().create_dedicated_preset(RelicMode::NORMAL, "甲", {affix_entry(VIGOR)});
    const std::string b =
        *store().create_dedicated_preset(RelicMode::NORMAL, "乙", {affix_entry(MIND)});
    store().create_dedicated_preset(RelicMode::DEEPNIGHT, "丙", {affix_entry(DEEP)});
    store().toggle_preset_active(RelicMode::NORMAL, b);

    ScriptedPanel panel(store());
    EXPECT_EQ(items(panel), (QStringList{"普通通用预设", "甲", "乙", "[+ 创建专用预设]"}));
    EXPECT_TRUE(card(panel, a)->active_box()->isChecked());
    EXPECT_FALSE(card(panel, b)->active_box()->isChecked()) << "disabled presets are listed too";
    PresetCard* general = card(panel, "normal_general");
    EXPECT_EQ(general->active_box(), nullptr);
    EXPECT_EQ(general->delete_button(), nullptr);

    panel.set_mode(RelicMode::DEEPNIGHT);
    EXPECT_EQ(items(panel), (QStringList{"深夜通用预设", "丙", "[+ 创建专用预设]", "深夜黑名单"}));
    EXPECT_EQ(card(panel, "deepnight_blacklist")->delete_button(), nullptr);

    // A fixed preset the store lacks has no card.
    write_text(data_file("presets.json"), "{\"normal_general\": null}");
    store().load_presets();
    panel.set_mode(RelicMode::NORMAL);
    EXPECT_EQ(items(panel), (QStringList{"[+ 创建专用预设]"}));
}

// A full disk: the file cannot take the change. The panel says so instead of
// "保存成功", the card shows the edit, and the next change that can be
// written saves it too.
TEST_F(PresetPanelTest, AChangeTheFileCannotTakeIsShownAsFailedAndKeptOnScreen) {
    ScriptedPanel panel(store());
    const std::string before = read_text(data_file("presets.json"));
    panel.script = save_with("", {entry(VIGOR), entry(MIND)});
    {
        tessera::test::FileSizeLimit full_disk(64);
        card(panel, "normal_general")->edit_button()->click();
    }
    EXPECT_TRUE(last_bar(panel).startsWith("保存失败|预设未能写入文件"))
        << last_bar(panel).toStdString();
    EXPECT_EQ(read_text(data_file("presets.json")), before);
    EXPECT_EQ(card(panel, "normal_general")->findChildren<QLabel*>()[1]->text(), "2 条词条");

    panel.script = save_with("甲", {entry(STRENGTH)});
    button(panel, "+ 创建专用预设")->click();
    EXPECT_EQ(last_bar(panel), "创建成功|预设 '甲' 已创建");
    PresetManager reread;
    EXPECT_EQ(reread.get_general_preset(RelicMode::NORMAL)->affixes.size(), 2u);
    EXPECT_EQ(reread.get_dedicated_presets(RelicMode::NORMAL).size(), 1u);
}

TEST_F(PresetPanelTest, CardShowsCountAndFoldsOutItsFirstTwentyAffixes) {
    std::vector<std::string> affixes;
    for (const tessera::RelicEffect& effect : tessera::test::game_effects().effects()) {
        if (effect.list == tessera::EFFECT_LIST_NORMAL && affixes.size() < 25) {
            affixes.push_back(effect.entry);
        }
    }
    const PresetCard card({"x", "名", "normal_whitelist", affixes, false, true}, false);
    const QStringList texts = labels(card);
    ASSERT_EQ(texts.size(), 2 + 20 + 1);
    EXPECT_EQ(texts[1], "25 条词条");
    EXPECT_EQ(texts[2], "• " + QString::fromStdString(affixes[0]));
    EXPECT_EQ(texts[21], "• " + QString::fromStdString(affixes[19]));
    EXPECT_EQ(texts[22], "... 还有 5 条");

    QWidget* list = card.findChildren<QLabel*>()[2]->parentWidget();
    EXPECT_TRUE(list->isHidden());
    card.expand_button()->click();
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(card.expand_button()->text(), "▼");
    card.expand_button()->click();
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(card.expand_button()->text(), "▶");
}

// A player's file: the old wording of "stamina on hit", Vigor +3 and a text
// of their own. The old wording comes back as the current one; the own text
// is kept, marked on the card and in the dialog, and goes once unticked.
TEST_F(PresetPanelTest, RenamedAffixesTakeTheirNewTextAndUnknownOnesAreMarked) {
    const std::int64_t stamina = 7100100;
    std::string old_wording;
    for (const auto& [old_entry, now] : tessera::test::game_effects().renamed()) {
        if (now == affix_entry(stamina)) {
            old_wording = old_entry;
        }
    }
    ASSERT_FALSE(old_wording.empty());
    // Invented: a text the game does not have.
    const QString unknown = "玩家自己写的词条（游戏中没有）";
    write_text(data_file("presets.json"), R"({"normal_general": {"name": "通用", "affixes": [)" +
                                              tessera::Json(old_wording).dump() + ", " +
                                              tessera::Json(affix_entry(VIGOR)).dump() + ", " +
                                              tessera::Json(unknown.toStdString()).dump() + "]}}");
    testing::internal::CaptureStdout();
    store().load_presets();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, "[信息] 预设词条已按游戏新版文本更新: " + old_wording + " -> " +
                           affix_entry(stamina) + "\n");

    ScriptedPanel panel(store());
    EXPECT_EQ(labels(*card(panel, "normal_general")),
              (QStringList{"通用", "3 条词条", "⚠ 游戏中没有此词条: 1 条", "• " + entry(stamina),
                           "• " + entry(VIGOR), "• " + unknown + "（游戏中没有此词条）"}));
    for (const QLabel* label : card(panel, "normal_general")->findChildren<QLabel*>()) {
        EXPECT_EQ(label->toolTip().contains("游戏中没有此词条"),
                  label->text().contains("游戏中没有此词条"))
            << label->text().toStdString();
    }

    QStringList first_rows;
    bool marked = false;
    panel.script = [&](PresetEditDialog& dialog) {
        QListWidgetItem* own = dialog.affix_list()->findItems(unknown, Qt::MatchExactly).first();
        first_rows << dialog.affix_list()->item(0)->text() << dialog.affix_list()->item(1)->text();
        marked = own->checkState() == Qt::Checked && own->toolTip().contains("游戏中没有此词条");
        own->setCheckState(Qt::Unchecked);
        save_with("", {})(dialog);
    };
    card(panel, "normal_general")->edit_button()->click();
    EXPECT_EQ(first_rows, (QStringList{"游戏中没有此词条 (1)", unknown}));
    EXPECT_TRUE(marked) << "the own text is ticked and marked";
    EXPECT_EQ(store().get_general_preset(RelicMode::NORMAL)->affixes,
              (Entries{affix_entry(VIGOR), affix_entry(stamina)}))
        << "in the dialog's order: attributes before recovery";
    EXPECT_FALSE(labels(*card(panel, "normal_general")).join("|").contains("游戏中没有此词条"));
}

TEST_F(PresetPanelTest, ChangesGoThroughTheStoreRebuildAndAnnounce) {
    ScriptedPanel panel(store());
    QSignalSpy modified(&panel, &PresetPanel::presets_modified);

    panel.script = save_with("新预设", {entry(MIND)});
    button(panel, "+ 创建专用预设")->click();
    ASSERT_EQ(store().get_dedicated_presets(RelicMode::NORMAL).size(), 1u);
    const tessera::Preset created = store().get_dedicated_presets(RelicMode::NORMAL)[0];
    EXPECT_EQ(created.affixes, std::vector<std::string>{affix_entry(MIND)});
    EXPECT_EQ(last_bar(panel), "创建成功|预设 '新预设' 已创建");
    EXPECT_EQ(modified.count(), 1);

    panel.script = save_with("改名", {entry(VIGOR)});
    card(panel, created.id)->edit_button()->click();
    EXPECT_EQ(store().get_dedicated_presets(RelicMode::NORMAL)[0].name, "改名");
    EXPECT_EQ(items(panel), (QStringList{"普通通用预设", "改名", "[+ 创建专用预设]"}));
    EXPECT_EQ(card(panel, created.id)->findChildren<QLabel*>()[1]->text(), "2 条词条");
    EXPECT_EQ(last_bar(panel), "保存成功|预设 '改名' 已更新");
    EXPECT_EQ(modified.count(), 2);

    panel.answer = false;
    PresetCard* before = card(panel, created.id);
    before->delete_button()->click();
    EXPECT_EQ(panel.asked, QStringList{"确认删除|确定要删除这个预设吗？删除后无法恢复。"});
    EXPECT_EQ(store().get_dedicated_presets(RelicMode::NORMAL).size(), 1u);
    EXPECT_EQ(card(panel, created.id), before) << "a declined delete does not rebuild";
    EXPECT_EQ(modified.count(), 2);

    panel.answer = true;
    before->delete_button()->click();
    EXPECT_TRUE(store().get_dedicated_presets(RelicMode::NORMAL).empty());
    EXPECT_EQ(last_bar(panel), "删除成功|预设已删除");
    EXPECT_EQ(modified.count(), 3);

    panel.script = save_with("", {entry(STRENGTH)});
    card(panel, "normal_general")->edit_button()->click();
    EXPECT_EQ(store().get_general_preset(RelicMode::NORMAL)->affixes,
              Entries{affix_entry(STRENGTH)});
    EXPECT_EQ(last_bar(panel), "保存成功|通用预设已更新");
    EXPECT_EQ(modified.count(), 4);

    panel.set_mode(RelicMode::DEEPNIGHT);
    panel.script = save_with("", {entry(CURSE)});
    card(panel, "deepnight_blacklist")->edit_button()->click();
    EXPECT_EQ(store().get_blacklist_preset()->affixes, Entries{affix_entry(CURSE)});
    EXPECT_EQ(last_bar(panel), "保存成功|黑名单已更新");
    EXPECT_EQ(modified.count(), 4) << "a blacklist edit is not announced";
}

TEST_F(PresetPanelTest, ACardWhosePresetIsGoneDoesNothing) {
    const std::string id =
        *store().create_dedicated_preset(RelicMode::NORMAL, "甲", {affix_entry(VIGOR)});
    ScriptedPanel panel(store());
    QSignalSpy modified(&panel, &PresetPanel::presets_modified);
    PresetCard* stale = card(panel, id);
    store().delete_dedicated_preset(RelicMode::NORMAL, id);  // say, by the other page

    stale->edit_button()->click();
    stale->delete_button()->click();
    EXPECT_EQ(panel.dialogs, 0);
    EXPECT_TRUE(panel.asked.isEmpty()) << "no question, and no success reported";
    EXPECT_EQ(last_bar(panel), "");
    EXPECT_EQ(modified.count(), 0);
}

TEST_F(PresetPanelTest, ToggleFlipsTheStoreWithoutRebuildOrAnnouncement) {
    const std::string id =
        *store().create_dedicated_preset(RelicMode::NORMAL, "甲", {affix_entry(VIGOR)});
    ScriptedPanel panel(store());
    QSignalSpy modified(&panel, &PresetPanel::presets_modified);
    PresetCard* before = card(panel, id);
    before->active_box()->click();
    EXPECT_FALSE(store().get_dedicated_presets(RelicMode::NORMAL)[0].is_active);
    before->active_box()->click();
    EXPECT_TRUE(store().get_dedicated_presets(RelicMode::NORMAL)[0].is_active);
    EXPECT_EQ(card(panel, id), before);
    EXPECT_EQ(modified.count(), 0);

    ScriptedPanel shop(store(), RelicMode::NORMAL, PresetPanelOptions::shop());
    QSignalSpy shop_modified(&shop, &PresetPanel::presets_modified);
    before = card(shop, id);
    before->active_box()->click();
    EXPECT_FALSE(store().get_dedicated_presets(RelicMode::NORMAL)[0].is_active);
    EXPECT_NE(card(shop, id), before) << "the shop's panel rebuilds";
    EXPECT_FALSE(card(shop, id)->active_box()->isChecked());
    EXPECT_EQ(shop_modified.count(), 0);
}

TEST_F(PresetPanelTest, TheLimitIsCheckedBeforeTheDialogAndARefusalIsShown) {
    for (int i = 0; i < 20; ++i) {
        store().create_dedicated_preset(RelicMode::NORMAL, "预设", {affix_entry(VIGOR)});
    }
    ScriptedPanel panel(store());
    QSignalSpy modified(&panel, &PresetPanel::presets_modified);
    panel.create_dedicated_preset();
    EXPECT_EQ(panel.dialogs, 0);
    EXPECT_EQ(panel.asked, QStringList{"错误|专用预设数量已达上限（20个）"});

    panel.set_mode(RelicMode::DEEPNIGHT);
    panel.asked.clear();
    // The mode fills up while the dialog is open: the store refuses.
    const auto fill_then_save = [&](PresetEditDialog& dialog) {
        for (int i = 0; i < 20; ++i) {
            store().create_dedicated_preset(RelicMode::DEEPNIGHT, "别处", {affix_entry(DEEP)});
        }
        save_with("迟到", {entry(DEEP)})(dialog);
    };
    panel.script = fill_then_save;
    panel.create_dedicated_preset();
    EXPECT_EQ(panel.dialogs, 1);
    EXPECT_EQ(panel.asked, QStringList{"错误|创建预设失败: 专用预设数量已达上限（20个）"});
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(last_bar(panel), "");

    // The shop's panel says nothing about the refusal.
    for (const tessera::Preset& p : store().get_dedicated_presets(RelicMode::DEEPNIGHT)) {
        store().delete_dedicated_preset(RelicMode::DEEPNIGHT, p.id);
    }
    ScriptedPanel shop(store(), RelicMode::NORMAL, PresetPanelOptions::shop());
    shop.set_mode(RelicMode::DEEPNIGHT);
    shop.script = fill_then_save;
    shop.create_dedicated_preset();
    EXPECT_TRUE(shop.asked.isEmpty());
    EXPECT_EQ(last_bar(shop), "");
}

TEST_F(PresetPanelTest, ShopPanelQuotesNamesInItsTexts) {
    ScriptedPanel shop(store(), RelicMode::NORMAL, PresetPanelOptions::shop());
    QWidget host;
    shop.set_info_bar_host(&host);

    shop.script = save_with("甲", {entry(VIGOR)});
    shop.create_dedicated_preset();
    EXPECT_EQ(last_bar(host), "创建成功|专用预设 \"甲\" 已创建");
    const std::string id = store().get_dedicated_presets(RelicMode::NORMAL)[0].id;

    shop.script = save_with("乙", {entry(VIGOR)});
    shop.edit_dedicated_preset(QString::fromStdString(id));
    EXPECT_EQ(last_bar(host), "保存成功|专用预设 \"乙\" 已更新");

    shop.delete_dedicated_preset(QString::fromStdString(id));
    EXPECT_EQ(shop.asked, QStringList{"确认删除|确定要删除预设 \"乙\" 吗？"});
    EXPECT_EQ(last_bar(host), "删除成功|预设 \"乙\" 已删除");

    shop.set_mode(RelicMode::DEEPNIGHT);
    shop.script = save_with("", {entry(CURSE)});
    shop.edit_blacklist();
    EXPECT_EQ(last_bar(host), "保存成功|黑名单预设已更新");
    EXPECT_TRUE(shop.findChildren<InfoBar*>().isEmpty()) << "bars go to the host";
}

}  // namespace
