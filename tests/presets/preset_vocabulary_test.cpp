#include "core/preset_manager/preset_vocabulary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/ocr_engine/effect_catalogue.h"
#include "core/ocr_engine/vocabulary.h"
#include "core/preset_manager/preset_manager.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;
using tessera::PresetManager;
using tessera::RelicMode;
using tessera::test::affix_entry;
using tessera::test::TempRootsTest;

namespace {

// Vigor +3, Mind +2, Strength +1, physical attack up; sorceries up and +1 of
// the deep-night effects; the curses: damage negation down, two attributes
// down, continuous HP loss.
std::string vigor() {
    return affix_entry(7000002);
}
std::string mind() {
    return affix_entry(7000501);
}
std::string strength() {
    return affix_entry(7000300);
}
std::string attack() {
    return affix_entry(7001400);
}
std::string sorcery() {
    return affix_entry(6611200);
}
std::string sorcery_1() {
    return affix_entry(6611201);
}
std::string negation_down() {
    return affix_entry(6810100);
}
std::string attributes_down() {
    return affix_entry(6830000);
}
std::string hp_loss() {
    return affix_entry(6850500);
}

TEST(PresetVocabularyTest, LineRule) {
    struct Case {
        const char* label;
        std::string text;
        Entries entries;
    };
    // Left of an arrow stands a misreading, which is no entry.
    const Case cases[] = {
        {"plain lines, trimmed", "  " + vigor() + " \n\t" + mind() + "\r\n", {vigor(), mind()}},
        {"ideographic spaces trimmed", "\u3000" + strength() + "\u3000", {strength()}},
        {"arrow takes the text after it", "误读 → " + vigor(), {vigor()}},
        {"second arrow stays", "误读→" + vigor() + "→" + mind(), {vigor() + "→" + mind()}},
        {"nothing after the arrow", "误读→  \n→\n  \n\n", {}},
        {"arrow at the start", "→ " + attack(), {attack()}},
        {"duplicates and order kept",
         mind() + "\n" + vigor() + "\n" + mind(),
         {mind(), vigor(), mind()}},
        {"byte order mark dropped", "\xEF\xBB\xBF" + vigor() + "\n" + mind(), {vigor(), mind()}},
        {"no final newline", vigor(), {vigor()}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tessera::parse_vocabulary(c.text), c.entries) << c.label;
    }
}

TEST(PresetVocabularyTest, AffixesMissingFromTheVocabularyKeepTheirOrder) {
    // Invented: texts the game does not have.
    const Entries affixes = {"自造甲", vigor(), "自造乙", mind(), "自造甲"};
    EXPECT_EQ(tessera::affixes_missing_from(affixes, {mind(), vigor()}),
              (Entries{"自造甲", "自造乙", "自造甲"}));
    EXPECT_EQ(tessera::affixes_missing_from(affixes, {}), affixes);
}

class StoreVocabularyTest : public TempRootsTest {
  protected:
    void SetUp() override {
        TempRootsTest::SetUp();
        // The catalogue is read once per process: from the checkout, before
        // the resources are swapped, so every later test sees the game's texts.
        tessera::EffectCatalogue::shipped();
        use_temp_resource_root();
    }
    fs::path vocabulary(const std::string& name) const { return resource_root() / "data" / name; }
};

TEST_F(StoreVocabularyTest, EachTypeReadsItsOwnFile) {
    write_text(vocabulary("normal.txt"), vigor() + "\n");
    write_text(vocabulary("normal_special.txt"), mind() + "\n");
    write_text(vocabulary("deepnight_pos.txt"), sorcery() + "\n");
    write_text(vocabulary("deepnight_neg.txt"), hp_loss() + "\n");
    PresetManager store;
    EXPECT_EQ(store.load_vocabulary("normal_whitelist"), Entries{vigor()});
    EXPECT_EQ(store.load_vocabulary("deepnight_whitelist"), Entries{sorcery()});
    EXPECT_EQ(store.load_vocabulary("deepnight_blacklist"), Entries{hp_loss()});
    EXPECT_EQ(store.load_vocabulary("normal"), Entries{});
    EXPECT_FALSE(fs::exists(app_root() / "data" / "normal.txt"));
    EXPECT_FALSE(fs::exists(resource_root() / "data" / "presets.json"))
        << "nothing is written below the resource root";
}

TEST_F(StoreVocabularyTest, EachFileIsReadOnceEvenWhenMissing) {
    write_text(vocabulary("normal.txt"), vigor() + "\n" + mind() + "\n");
    PresetManager store;
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.load_vocabulary("deepnight_whitelist"), Entries{});
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("[警告] 词条库文件不存在: " + vocabulary("deepnight_pos.txt").string()),
              std::string::npos)
        << console;
    EXPECT_EQ(store.load_vocabulary("normal_whitelist"), (Entries{vigor(), mind()}));

    write_text(vocabulary("normal.txt"), strength() + "\n");
    write_text(vocabulary("deepnight_pos.txt"), sorcery() + "\n");
    EXPECT_EQ(store.load_vocabulary("normal_whitelist"), (Entries{vigor(), mind()}));
    EXPECT_EQ(store.load_vocabulary("deepnight_whitelist"), Entries{});
}

TEST_F(StoreVocabularyTest, InvalidUtf8LinesAreSkippedAndReported) {
    write_text(vocabulary("deepnight_neg.txt"),
               hp_loss() + "\n\xff\xfe" + negation_down() + "\n" + attributes_down() + "\n");
    PresetManager store;
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.load_vocabulary("deepnight_blacklist"),
              (Entries{hp_loss(), attributes_down()}));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[警告]"), std::string::npos);
}

TEST_F(StoreVocabularyTest, StoreOffersWhatTheEngineCorrectsTo) {
    // One reader for both: a file with every kind of odd line gives the store
    // exactly the entries the OCR engine matches against.
    write_text(vocabulary("normal.txt"), "\xEF\xBB\xBF" + vigor() + "\r\n误读 → " + mind() +
                                             "\n\xC3(坏\n\u3000" + strength() + "\u3000\n→ \n" +
                                             vigor());
    PresetManager store;
    testing::internal::CaptureStderr();
    const Entries offered = store.load_vocabulary("normal_whitelist");
    testing::internal::GetCapturedStderr();
    const tessera::VocabularyLoader engine((resource_root() / "data").string(), RelicMode::NORMAL);
    ASSERT_TRUE(engine.ok()) << engine.error();
    EXPECT_EQ(offered, engine.entries());
    EXPECT_EQ(offered, (Entries{vigor(), mind(), strength(), vigor()}));
}

TEST_F(StoreVocabularyTest, PlayersEntriesFollowTheShippedOnesOfTheirType) {
    write_text(vocabulary("normal.txt"), vigor() + "\n");
    write_text(vocabulary("deepnight_pos.txt"), sorcery() + "\n");
    write_text(vocabulary("deepnight_neg.txt"), negation_down() + "\n");
    PresetManager store;
    EXPECT_EQ(store.load_vocabulary("normal_whitelist"), Entries{vigor()});  // cached from here on
    write_text(app_root() / "data/user_vocabulary/normal.txt", attack() + "\n" + vigor() + "\n");
    // The deep-night file feeds both lists, split by the sign the classification gives.
    write_text(app_root() / "data/user_vocabulary/deepnight.txt",
               sorcery_1() + "\n" + attributes_down() + "\n" + hp_loss() + "\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.load_vocabulary("normal_whitelist"), (Entries{vigor(), attack()}));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("已在内置词条库中"), std::string::npos);
    EXPECT_EQ(store.load_vocabulary("deepnight_whitelist"), (Entries{sorcery(), sorcery_1()}));
    EXPECT_EQ(store.load_vocabulary("deepnight_blacklist"),
              (Entries{negation_down(), attributes_down(), hp_loss()}));
}

}  // namespace
