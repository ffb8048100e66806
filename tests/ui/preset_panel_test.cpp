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
#include "support/temp_roots.h"
#include "ui/components/preset_card.h"
#include "ui/dialogs/preset_edit_dialog.h"
#include "ui/widgets/info_bar.h"
#include "ui/widgets/line_edit.h"

using tessera::InfoBar;
using tessera::PresetCard;
using tessera::PresetEditDialog;
using tessera::PresetManager;
using tessera::PresetPanel;
using tessera::PresetPanelOptions;

namespace {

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
        TempRootsTest::SetUp();
        use_temp_resource_root();
        write_text(resource_root() / "data" / "normal.txt", "体力+3\n智力+3\n力气+3\n");
        write_text(resource_root() / "data" / "deepnight_pos.txt", "提升攻击力\n");
        write_text(resource_root() / "data" / "deepnight_neg.txt", "降低最大血量\n");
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
    const std::string a = *store().create_dedicated_preset("normal", "甲", {"体力+3"});
    const std::string b = *store().create_dedicated_preset("normal", "乙", {"智力+3"});
    store().create_dedicated_preset("deepnight", "丙", {"提升攻击力"});
    store().toggle_preset_active("normal", b);

    ScriptedPanel panel(store());
    EXPECT_EQ(items(panel), (QStringList{"普通通用预设", "甲", "乙", "[+ 创建专用预设]"}));
    EXPECT_TRUE(card(panel, a)->active_box()->isChecked());
    EXPECT_FALSE(card(panel, b)->active_box()->isChecked()) << "disabled presets are listed too";
    PresetCard* general = card(panel, "normal_general");
    EXPECT_EQ(general->active_box(), nullptr);
    EXPECT_EQ(general->delete_button(), nullptr);

    panel.set_mode("deepnight");
    EXPECT_EQ(items(panel), (QStringList{"深夜通用预设", "丙", "[+ 创建专用预设]", "深夜黑名单"}));
    EXPECT_EQ(card(panel, "deepnight_blacklist")->delete_button(), nullptr);

    // A fixed preset the store lacks has no card.
    write_text(data_file("presets.json"), "{\"normal_general\": null}");
    store().load_presets();
    panel.set_mode("normal");
    EXPECT_EQ(items(panel), (QStringList{"[+ 创建专用预设]"}));
}

// A full disk: the file cannot take the change. The panel says so instead of
// "保存成功", the card shows the edit, and the next change that can be
// written saves it too.
TEST_F(PresetPanelTest, AChangeTheFileCannotTakeIsShownAsFailedAndKeptOnScreen) {
    ScriptedPanel panel(store());
    const std::string before = read_text(data_file("presets.json"));
    panel.script = save_with("", {"体力+3", "智力+3"});
    {
        tessera::test::FileSizeLimit full_disk(64);
        card(panel, "normal_general")->edit_button()->click();
    }
    EXPECT_TRUE(last_bar(panel).startsWith("保存失败|预设未能写入文件"))
        << last_bar(panel).toStdString();
    EXPECT_EQ(read_text(data_file("presets.json")), before);
    EXPECT_EQ(card(panel, "normal_general")->findChildren<QLabel*>()[1]->text(), "2 条词条");

    panel.script = save_with("甲", {"力气+3"});
    button(panel, "+ 创建专用预设")->click();
    EXPECT_EQ(last_bar(panel), "创建成功|预设 '甲' 已创建");
    PresetManager reread;
    EXPECT_EQ(reread.get_general_preset("normal")->affixes.size(), 2u);
    EXPECT_EQ(reread.get_dedicated_presets("normal").size(), 1u);
}

TEST_F(PresetPanelTest, CardShowsCountAndFoldsOutItsFirstTwentyAffixes) {
    std::vector<std::string> affixes;
    for (int i = 1; i <= 25; ++i) {
        affixes.push_back("词条" + std::to_string(i));
    }
    const PresetCard card({"x", "名", "normal_whitelist", affixes, false, true}, false);
    QStringList labels;
    for (const QLabel* label : card.findChildren<QLabel*>()) {
        labels << label->text();
    }
    ASSERT_EQ(labels.size(), 2 + 20 + 1);
    EXPECT_EQ(labels[1], "25 条词条");
    EXPECT_EQ(labels[2], "• 词条1");
    EXPECT_EQ(labels[21], "• 词条20");
    EXPECT_EQ(labels[22], "... 还有 5 条");

    QWidget* list = card.findChildren<QLabel*>()[2]->parentWidget();
    EXPECT_TRUE(list->isHidden());
    card.expand_button()->click();
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(card.expand_button()->text(), "▼");
    card.expand_button()->click();
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(card.expand_button()->text(), "▶");
}

TEST_F(PresetPanelTest, ChangesGoThroughTheStoreRebuildAndAnnounce) {
    ScriptedPanel panel(store());
    QSignalSpy modified(&panel, &PresetPanel::presets_modified);

    panel.script = save_with("新预设", {"智力+3"});
    button(panel, "+ 创建专用预设")->click();
    ASSERT_EQ(store().get_dedicated_presets("normal").size(), 1u);
    const tessera::Preset created = store().get_dedicated_presets("normal")[0];
    EXPECT_EQ(created.affixes, std::vector<std::string>{"智力+3"});
    EXPECT_EQ(last_bar(panel), "创建成功|预设 '新预设' 已创建");
    EXPECT_EQ(modified.count(), 1);

    panel.script = save_with("改名", {"体力+3"});
    card(panel, created.id)->edit_button()->click();
    EXPECT_EQ(store().get_dedicated_presets("normal")[0].name, "改名");
    EXPECT_EQ(items(panel), (QStringList{"普通通用预设", "改名", "[+ 创建专用预设]"}));
    EXPECT_EQ(card(panel, created.id)->findChildren<QLabel*>()[1]->text(), "2 条词条");
    EXPECT_EQ(last_bar(panel), "保存成功|预设 '改名' 已更新");
    EXPECT_EQ(modified.count(), 2);

    panel.answer = false;
    PresetCard* before = card(panel, created.id);
    before->delete_button()->click();
    EXPECT_EQ(panel.asked, QStringList{"确认删除|确定要删除这个预设吗？删除后无法恢复。"});
    EXPECT_EQ(store().get_dedicated_presets("normal").size(), 1u);
    EXPECT_EQ(card(panel, created.id), before) << "a declined delete does not rebuild";
    EXPECT_EQ(modified.count(), 2);

    panel.answer = true;
    before->delete_button()->click();
    EXPECT_TRUE(store().get_dedicated_presets("normal").empty());
    EXPECT_EQ(last_bar(panel), "删除成功|预设已删除");
    EXPECT_EQ(modified.count(), 3);

    panel.script = save_with("", {"力气+3"});
    card(panel, "normal_general")->edit_button()->click();
    EXPECT_EQ(store().get_general_preset("normal")->affixes, std::vector<std::string>{"力气+3"});
    EXPECT_EQ(last_bar(panel), "保存成功|通用预设已更新");
    EXPECT_EQ(modified.count(), 4);

    panel.set_mode("deepnight");
    panel.script = save_with("", {"降低最大血量"});
    card(panel, "deepnight_blacklist")->edit_button()->click();
    EXPECT_EQ(store().get_blacklist_preset()->affixes, std::vector<std::string>{"降低最大血量"});
    EXPECT_EQ(last_bar(panel), "保存成功|黑名单已更新");
    EXPECT_EQ(modified.count(), 4) << "a blacklist edit is not announced";
}

TEST_F(PresetPanelTest, ACardWhosePresetIsGoneDoesNothing) {
    const std::string id = *store().create_dedicated_preset("normal", "甲", {"体力+3"});
    ScriptedPanel panel(store());
    QSignalSpy modified(&panel, &PresetPanel::presets_modified);
    PresetCard* stale = card(panel, id);
    store().delete_dedicated_preset("normal", id);  // say, by the other page

    stale->edit_button()->click();
    stale->delete_button()->click();
    EXPECT_EQ(panel.dialogs, 0);
    EXPECT_TRUE(panel.asked.isEmpty()) << "no question, and no success reported";
    EXPECT_EQ(last_bar(panel), "");
    EXPECT_EQ(modified.count(), 0);
}

TEST_F(PresetPanelTest, ToggleFlipsTheStoreWithoutRebuildOrAnnouncement) {
    const std::string id = *store().create_dedicated_preset("normal", "甲", {"体力+3"});
    ScriptedPanel panel(store());
    QSignalSpy modified(&panel, &PresetPanel::presets_modified);
    PresetCard* before = card(panel, id);
    before->active_box()->click();
    EXPECT_FALSE(store().get_dedicated_presets("normal")[0].is_active);
    before->active_box()->click();
    EXPECT_TRUE(store().get_dedicated_presets("normal")[0].is_active);
    EXPECT_EQ(card(panel, id), before);
    EXPECT_EQ(modified.count(), 0);

    ScriptedPanel shop(store(), "normal", PresetPanelOptions::shop());
    QSignalSpy shop_modified(&shop, &PresetPanel::presets_modified);
    before = card(shop, id);
    before->active_box()->click();
    EXPECT_FALSE(store().get_dedicated_presets("normal")[0].is_active);
    EXPECT_NE(card(shop, id), before) << "the shop's panel rebuilds";
    EXPECT_FALSE(card(shop, id)->active_box()->isChecked());
    EXPECT_EQ(shop_modified.count(), 0);
}

TEST_F(PresetPanelTest, TheLimitIsCheckedBeforeTheDialogAndARefusalIsShown) {
    for (int i = 0; i < 20; ++i) {
        store().create_dedicated_preset("normal", "预设", {"体力+3"});
    }
    ScriptedPanel panel(store());
    QSignalSpy modified(&panel, &PresetPanel::presets_modified);
    panel.create_dedicated_preset();
    EXPECT_EQ(panel.dialogs, 0);
    EXPECT_EQ(panel.asked, QStringList{"错误|专用预设数量已达上限（20个）"});

    panel.set_mode("deepnight");
    panel.asked.clear();
    // The mode fills up while the dialog is open: the store refuses.
    const auto fill_then_save = [&](PresetEditDialog& dialog) {
        for (int i = 0; i < 20; ++i) {
            store().create_dedicated_preset("deepnight", "别处", {"提升攻击力"});
        }
        save_with("迟到", {"提升攻击力"})(dialog);
    };
    panel.script = fill_then_save;
    panel.create_dedicated_preset();
    EXPECT_EQ(panel.dialogs, 1);
    EXPECT_EQ(panel.asked, QStringList{"错误|创建预设失败: 专用预设数量已达上限（20个）"});
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(last_bar(panel), "");

    // The shop's panel says nothing about the refusal.
    for (const tessera::Preset& p : store().get_dedicated_presets("deepnight")) {
        store().delete_dedicated_preset("deepnight", p.id);
    }
    ScriptedPanel shop(store(), "normal", PresetPanelOptions::shop());
    shop.set_mode("deepnight");
    shop.script = fill_then_save;
    shop.create_dedicated_preset();
    EXPECT_TRUE(shop.asked.isEmpty());
    EXPECT_EQ(last_bar(shop), "");
}

TEST_F(PresetPanelTest, ShopPanelQuotesNamesInItsTexts) {
    ScriptedPanel shop(store(), "normal", PresetPanelOptions::shop());
    QWidget host;
    shop.set_info_bar_host(&host);

    shop.script = save_with("甲", {"体力+3"});
    shop.create_dedicated_preset();
    EXPECT_EQ(last_bar(host), "创建成功|专用预设 \"甲\" 已创建");
    const std::string id = store().get_dedicated_presets("normal")[0].id;

    shop.script = save_with("乙", {"体力+3"});
    shop.edit_dedicated_preset(QString::fromStdString(id));
    EXPECT_EQ(last_bar(host), "保存成功|专用预设 \"乙\" 已更新");

    shop.delete_dedicated_preset(QString::fromStdString(id));
    EXPECT_EQ(shop.asked, QStringList{"确认删除|确定要删除预设 \"乙\" 吗？"});
    EXPECT_EQ(last_bar(host), "删除成功|预设 \"乙\" 已删除");

    shop.set_mode("deepnight");
    shop.script = save_with("", {"降低最大血量"});
    shop.edit_blacklist();
    EXPECT_EQ(last_bar(host), "保存成功|黑名单预设已更新");
    EXPECT_TRUE(shop.findChildren<InfoBar*>().isEmpty()) << "bars go to the host";
}

}  // namespace
