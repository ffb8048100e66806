// The "未知词条" list as the player uses it: pictures shown, a corrected text
// added to the vocabulary of the line's mode, a line removed.
#include "ui/components/unknown_affixes_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "core/ocr_engine/user_vocabulary.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

class UnknownAffixesPanelTest : public test::TempRootsTest {};

// A wording the game has since replaced, which the shipped vocabularies no
// longer hold: what a player of an older game version adds.
std::string replaced_wording(std::int64_t id) {
    for (const RelicEffect& effect : test::game_effects().effects()) {
        if (effect.id == id && effect.list == EFFECT_LIST_RENAMED)
            return effect.entry;
    }
    ADD_FAILURE() << "no replaced wording of " << id;
    return {};
}

// The read lines are placeholders, not texts of the game; the nearest entry
// and the text the player types are the game's.
TEST_F(UnknownAffixesPanelTest, AddsTheEditedTextToTheLinesModeAndRemovesLines) {
    const std::string nearest = test::affix_entry(7000900);
    const std::string replaced = replaced_wording(7000900);
    auto store = std::make_shared<UnknownAffixStore>(user_unknown_affixes_folder());
    ASSERT_TRUE(store->record({"提升雷击攻去力", RelicMode::DEEPNIGHT, nearest, 0.8,
                               cv::Mat(20, 100, CV_8UC3, cv::Scalar(90, 90, 90))}));
    ASSERT_TRUE(store->record({"认不出", RelicMode::NORMAL, "", 0.0, cv::Mat()}));
    UnknownAffixesPanel panel(store);
    QSignalSpy changed(&panel, &UnknownAffixesPanel::vocabulary_changed);
    panel.refresh();
    ASSERT_EQ(panel.card_count(), 2);
    EXPECT_TRUE(panel.summary()->text().startsWith(QStringLiteral("共 2 条")));
    EXPECT_EQ(panel.text_edit(0)->text(), QStringLiteral("认不出"));  // newest first
    EXPECT_EQ(panel.picture(0)->text(), QStringLiteral("（无图片）"));
    EXPECT_FALSE(panel.picture(1)->pixmap().isNull());

    // An emptied text is refused and the line stays.
    panel.text_edit(1)->setText(QStringLiteral("  "));
    panel.add_button(1)->click();
    EXPECT_EQ(panel.card_count(), 2);
    EXPECT_EQ(changed.count(), 0);

    panel.text_edit(1)->setText(QString::fromStdString(replaced));
    panel.add_button(1)->click();
    EXPECT_EQ(read_user_vocabulary(RelicMode::DEEPNIGHT).entries,
              std::vector<std::string>{replaced});
    EXPECT_TRUE(read_user_vocabulary(RelicMode::NORMAL).entries.empty());
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(panel.card_count(), 1);
    EXPECT_EQ(store->entries().size(), 1u);

    panel.remove_button(0)->click();
    EXPECT_EQ(panel.card_count(), 0);
    EXPECT_TRUE(store->entries().empty());
    EXPECT_TRUE(panel.summary()->text().startsWith(QStringLiteral("共 0 条")));
}

}  // namespace
}  // namespace tessera
