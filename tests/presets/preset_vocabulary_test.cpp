#include "core/preset_manager/preset_vocabulary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/ocr_engine/vocabulary.h"
#include "core/preset_manager/preset_manager.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;
using tessera::PresetManager;
using tessera::test::TempRootsTest;

namespace {

TEST(PresetVocabularyTest, LineRule) {
    struct Case {
        const char* label;
        const char* text;
        Entries entries;
    };
    const Case cases[] = {
        {"plain lines, trimmed", "  力量+3 \n\t智力+2\r\n", {"力量+3", "智力+2"}},
        {"ideographic spaces trimmed", "\u3000信仰+1\u3000", {"信仰+1"}},
        {"arrow takes the text after it", "力置+3 → 力量+3", {"力量+3"}},
        {"second arrow stays", "a→b→c", {"b→c"}},
        {"nothing after the arrow", "误读→  \n→\n  \n\n", {}},
        {"arrow at the start", "→ 攻击力提升", {"攻击力提升"}},
        {"duplicates and order kept", "乙\n甲\n乙", {"乙", "甲", "乙"}},
        {"byte order mark dropped", "\xEF\xBB\xBF首行\n次行", {"首行", "次行"}},
        {"no final newline", "only", {"only"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tessera::parse_vocabulary(c.text), c.entries) << c.label;
    }
}

class StoreVocabularyTest : public TempRootsTest {
  protected:
    void SetUp() override {
        TempRootsTest::SetUp();
        use_temp_resource_root();
    }
    fs::path vocabulary(const std::string& name) const { return resource_root() / "data" / name; }
};

TEST_F(StoreVocabularyTest, EachTypeReadsItsOwnFile) {
    write_text(vocabulary("normal.txt"), "普通\n");
    write_text(vocabulary("normal_special.txt"), "特殊\n");
    write_text(vocabulary("deepnight_pos.txt"), "正面\n");
    write_text(vocabulary("deepnight_neg.txt"), "负面\n");
    PresetManager store;
    EXPECT_EQ(store.load_vocabulary("normal_whitelist"), Entries{"普通"});
    EXPECT_EQ(store.load_vocabulary("deepnight_whitelist"), Entries{"正面"});
    EXPECT_EQ(store.load_vocabulary("deepnight_blacklist"), Entries{"负面"});
    EXPECT_EQ(store.load_vocabulary("normal"), Entries{});
    EXPECT_FALSE(fs::exists(app_root() / "data" / "normal.txt"));
    EXPECT_FALSE(fs::exists(resource_root() / "data" / "presets.json"))
        << "nothing is written below the resource root";
}

TEST_F(StoreVocabularyTest, EachFileIsReadOnceEvenWhenMissing) {
    write_text(vocabulary("normal.txt"), "a\nb\n");
    PresetManager store;
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.load_vocabulary("deepnight_whitelist"), Entries{});
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("[警告] 词条库文件不存在: " + vocabulary("deepnight_pos.txt").string()),
              std::string::npos)
        << console;
    EXPECT_EQ(store.load_vocabulary("normal_whitelist"), (Entries{"a", "b"}));

    write_text(vocabulary("normal.txt"), "changed\n");
    write_text(vocabulary("deepnight_pos.txt"), "now here\n");
    EXPECT_EQ(store.load_vocabulary("normal_whitelist"), (Entries{"a", "b"}));
    EXPECT_EQ(store.load_vocabulary("deepnight_whitelist"), Entries{});
}

TEST_F(StoreVocabularyTest, InvalidUtf8LinesAreSkippedAndReported) {
    write_text(vocabulary("deepnight_neg.txt"), "好\n\xff\xfe坏\n也好\n");
    PresetManager store;
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.load_vocabulary("deepnight_blacklist"), (Entries{"好", "也好"}));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[警告]"), std::string::npos);
}

TEST_F(StoreVocabularyTest, StoreOffersWhatTheEngineCorrectsTo) {
    // One reader for both: a file with every kind of odd line gives the store
    // exactly the entries the OCR engine matches against.
    write_text(vocabulary("normal.txt"),
               "\xEF\xBB\xBF力量+3\r\n误读 → 智力+2\n\xC3(坏\n\u3000信仰+1\u3000\n→ \n力量+3");
    PresetManager store;
    testing::internal::CaptureStderr();
    const Entries offered = store.load_vocabulary("normal_whitelist");
    testing::internal::GetCapturedStderr();
    const tessera::VocabularyLoader engine((resource_root() / "data").string(), "normal");
    ASSERT_TRUE(engine.ok()) << engine.error();
    EXPECT_EQ(offered, engine.entries());
    EXPECT_EQ(offered, (Entries{"力量+3", "智力+2", "信仰+1", "力量+3"}));
}

TEST_F(StoreVocabularyTest, PlayersEntriesFollowTheShippedOnesOfTheirType) {
    write_text(vocabulary("normal.txt"), "普通\n");
    write_text(vocabulary("deepnight_pos.txt"), "正面\n");
    write_text(vocabulary("deepnight_neg.txt"), "降低负面\n");
    PresetManager store;
    EXPECT_EQ(store.load_vocabulary("normal_whitelist"), Entries{"普通"});  // cached from here on
    write_text(app_root() / "data/user_vocabulary/normal.txt", "新普通\n普通\n");
    // The deep-night file feeds both lists, split by the sign the classification gives.
    write_text(app_root() / "data/user_vocabulary/deepnight.txt", "新正面\n降低新负面\n持续减少新负面\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.load_vocabulary("normal_whitelist"), (Entries{"普通", "新普通"}));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("已在内置词条库中"), std::string::npos);
    EXPECT_EQ(store.load_vocabulary("deepnight_whitelist"), (Entries{"正面", "新正面"}));
    EXPECT_EQ(store.load_vocabulary("deepnight_blacklist"),
              (Entries{"降低负面", "降低新负面", "持续减少新负面"}));
}

}  // namespace
