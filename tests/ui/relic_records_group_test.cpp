#include "ui/components/relic_records_group.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "core/relic_records/relic_record_file.h"
#include "core/utils/json_file.h"
#include "support/game_text.h"
#include "support/temp_roots.h"
#include "ui/components/relic_card.h"

using tessera::CleaningAction;
using tessera::RelicCard;
using tessera::RelicRecord;
using tessera::RelicRecordsGroup;

namespace {

// An effect and a curse of data/relic_effects.tsv, as the records hold them.
const QString EFFECT = QString::fromStdString(tessera::test::affix_entry(7000002));
const QString CURSE = QString::fromStdString(tessera::test::affix_entry(6800000));

RelicRecord relic(int index, const std::string& timestamp = "") {
    const std::string effect = EFFECT.toStdString();
    const std::string curse = CURSE.toStdString();
    return {
        timestamp, index, {{effect, effect, true, false, 0.9}, {curse, curse, false, false, 0.85}}};
}

// A group whose "清空记录" question answers as the test says.
class AnsweringGroup : public RelicRecordsGroup {
  public:
    bool answer = true;
    int questions = 0;

  protected:
    bool _confirm_clear() override {
        ++questions;
        return answer;
    }
};

class RelicRecordsGroupTest : public tessera::test::TempRootsTest {
  protected:
    void store(const char* file, const std::vector<RelicRecord>& records) {
        std::filesystem::create_directories(data_file(file).parent_path());
        ASSERT_TRUE(tessera::write_relic_records(data_file(file).string(), records));
    }
    std::vector<RelicRecord> stored(const char* file) {
        return tessera::read_relic_records(data_file(file).string()).records;
    }

    // Each card's lines, top card first.
    static std::vector<QStringList> cards(RelicRecordsGroup& group) {
        std::vector<QStringList> result;
        for (RelicCard* card : group.findChildren<RelicCard*>()) {
            QStringList lines;
            for (const QLabel* label : card->findChildren<QLabel*>()) {
                lines << label->text();
            }
            result.push_back(lines);
        }
        return result;
    }

    static constexpr const char* SOLD = "repo_sold_relics.json";
    static constexpr const char* FAVORITED = "repo_favorited_relics.json";
};

TEST_F(RelicRecordsGroupTest, ShowsTheStoredListOfTheSelectedCleaningMode) {
    store(SOLD, {relic(1, "2025-01-31T08:05:09"), relic(2, "2025-01-31T08:05:10.5")});
    store(FAVORITED, {relic(9, "2025-02-01T00:00:00")});
    RelicRecordsGroup group;
    EXPECT_EQ(group.title(), "已售出遗物词条");
    ASSERT_EQ(group.card_count(), 2);
    // Sold relics are no longer the player's: marked so, with no green "wanted" tags.
    EXPECT_EQ(cards(group)[0],
              (QStringList{"#1  已售出", "2025-01-31 08:05:09", "• " + EFFECT, "• " + CURSE}));
    EXPECT_EQ(cards(group)[1][0], "#2  已售出");
    EXPECT_EQ(cards(group)[1][1], "2025-01-31 08:05:10") << "local date and time to the second";

    group.set_cleaning_action(CleaningAction::FAVORITE);
    EXPECT_EQ(group.title(), "已收藏遗物词条");
    ASSERT_EQ(group.card_count(), 1);
    EXPECT_EQ(cards(group)[0],
              (QStringList{"#9", "2025-02-01 00:00:00", "[正面] " + EFFECT, "[负面] " + CURSE}));

    group.set_cleaning_action(CleaningAction::SELL);
    EXPECT_EQ(group.title(), "已售出遗物词条");
    EXPECT_EQ(group.card_count(), 2);
}

TEST_F(RelicRecordsGroupTest, RunFilesItsRelicsAndSavesOnlyItsModesFile) {
    store(SOLD, {relic(1, "old")});
    store(FAVORITED, {relic(5, "old")});
    const std::string favorited_before = read_text(data_file(FAVORITED));
    RelicRecordsGroup group;

    group.clear_records();
    EXPECT_EQ(group.card_count(), 0);
    for (int index : {3, 7, 8}) {
        group.add_relic(CleaningAction::SELL, relic(index));
    }
    const auto shown = cards(group);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], (QStringList{"#3  已售出", "• " + EFFECT, "• " + CURSE}))
        << "a card of a relic just arrived has no time line";
    EXPECT_EQ(shown[2][0], "#8  已售出");

    EXPECT_TRUE(group.save_records(CleaningAction::SELL));
    const std::vector<RelicRecord> saved = stored(SOLD);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].index, 3);
    EXPECT_EQ(saved[2].index, 8);
    EXPECT_FALSE(saved[0].timestamp.empty());
    EXPECT_EQ(read_text(data_file(FAVORITED)), favorited_before);

    // The stored record shows its time once its card is built again.
    group.set_cleaning_action(CleaningAction::FAVORITE);
    EXPECT_EQ(group.card_count(), 0) << "the start of the run emptied both lists";
    group.set_cleaning_action(CleaningAction::SELL);
    EXPECT_EQ(cards(group)[0][1], tessera::display_record_time(saved[0].timestamp));

    // A run that reports nothing still rewrites its file.
    group.clear_records();
    EXPECT_TRUE(group.save_records(CleaningAction::FAVORITE));
    EXPECT_EQ(read_text(data_file(FAVORITED)), "[]\n");
}

// A run's start clears the lists, but the records of the file that could not
// be read stay in it when the run's relics are written.
TEST_F(RelicRecordsGroupTest, ARunKeepsTheRecordsItCouldNotRead) {
    const tessera::Json odd = tessera::Json::parse(R"({"index": "7", "affixes": []})");
    write_text(data_file(SOLD), tessera::Json::array({odd}).dump());
    RelicRecordsGroup group;
    EXPECT_EQ(group.notices().size(), 1u);
    group.clear_records();
    group.add_relic(CleaningAction::SELL, relic(4));
    ASSERT_TRUE(group.save_records(CleaningAction::SELL));
    const tessera::Json written =
        tessera::parse_json_text(read_text(data_file(SOLD))).value_or(tessera::Json());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], odd);
    EXPECT_EQ(written[1]["index"], 4);
}

TEST_F(RelicRecordsGroupTest, ClearButtonAsksThenEmptiesTheViewButNotTheFiles) {
    store(SOLD, {relic(1, "t1"), relic(2, "t2")});
    {
        AnsweringGroup group;
        QPushButton* clear = nullptr;
        for (QPushButton* button : group.findChildren<QPushButton*>()) {
            if (button->text() == "清空记录")
                clear = button;
        }
        ASSERT_NE(clear, nullptr);
        group.answer = false;
        clear->click();
        EXPECT_EQ(group.card_count(), 2) << "declined: nothing changes";
        group.answer = true;
        clear->click();
        EXPECT_EQ(group.questions, 2);
        EXPECT_EQ(group.card_count(), 0);
        EXPECT_TRUE(group.records(CleaningAction::SELL).empty());
        EXPECT_EQ(stored(SOLD).size(), 2u);
    }
    RelicRecordsGroup restarted;
    EXPECT_EQ(restarted.card_count(), 2);
}

}  // namespace
