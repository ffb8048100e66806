// The unknown-affix folder: what a sighting leaves on disk, the bound of 500
// across restarts, damaged records, and a run's recorder over a folder that
// cannot be written.
#include "core/unknown_affixes/unknown_affix_store.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/unknown_affixes/unknown_affix_recorder.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

// The read texts here are misreads and placeholders, none of them the game's;
// the nearest entry is one of the game's.
std::string nearest_entry() {
    return test::affix_entry(7001400);
}

LowConfidenceLine line(const std::string& text, RelicMode mode = RelicMode::NORMAL) {
    cv::Mat image(20, 120, CV_8UC3, cv::Scalar(30, 30, 30));
    cv::putText(image, "x", {5, 15}, cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(220, 220, 220));
    return {text, mode, nearest_entry(), 0.72, image};
}

size_t files_with(const fs::path& folder, const std::string& extension) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        n += entry.path().extension() == extension;
    return n;
}

class UnknownAffixStoreTest : public test::TempRootsTest {
  protected:
    fs::path folder() const { return app_root() / "data/unknown_affixes"; }
};

TEST_F(UnknownAffixStoreTest, SightingIsKeptWithItsPictureAndSeenAgainUpdatesIt) {
    UnknownAffixStore store(folder().string());
    ASSERT_TRUE(store.record(line("提升攻击刀")));
    ASSERT_TRUE(
        store.record(line("提升攻击刀", RelicMode::DEEPNIGHT)));  // another mode, another line
    ASSERT_TRUE(store.record(line("提升攻击刀")));

    const auto entries = store.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mode, RelicMode::NORMAL);  // newest first
    EXPECT_EQ(entries[0].text, "提升攻击刀");
    EXPECT_EQ(entries[0].best_entry, nearest_entry());
    EXPECT_DOUBLE_EQ(entries[0].similarity, 0.72);
    EXPECT_EQ(entries[0].count, 2);
    EXPECT_EQ(entries[0].time.size(), 19u);  // "YYYY-mm-dd HH:MM:SS"
    EXPECT_EQ(entries[1].count, 1);

    const std::string png = store.image_png(entries[0].id);
    const cv::Mat picture =
        cv::imdecode(std::vector<uchar>(png.begin(), png.end()), cv::IMREAD_COLOR);
    EXPECT_EQ(picture.size(), cv::Size(120, 20));

    // A restart reads the same list back.
    EXPECT_EQ(UnknownAffixStore(folder().string()).entries(), entries);

    ASSERT_TRUE(store.remove(entries[0].id));
    EXPECT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(files_with(folder(), ".json"), 1u);
    EXPECT_EQ(files_with(folder(), ".png"), 1u);
}

TEST_F(UnknownAffixStoreTest, KeepsExactlyTheNewest500AcrossRestarts) {
    {
        UnknownAffixStore store(folder().string());
        for (int i = 0; i < 520; ++i)
            ASSERT_TRUE(store.record(line("词条" + std::to_string(i))));
        EXPECT_EQ(store.entries().size(), UnknownAffixStore::MAX_ENTRIES);
        EXPECT_EQ(store.entries().front().text, "词条519");
        EXPECT_EQ(store.entries().back().text, "词条20");
    }
    EXPECT_EQ(files_with(folder(), ".json"), 500u);
    EXPECT_EQ(files_with(folder(), ".png"), 500u);

    // Records put there by another copy of the program (or an older one)
    // beyond the bound: the oldest go at the next start.
    for (int i = 0; i < 3; ++i) {
        const std::string text = "旧" + std::to_string(i);
        const std::string id = unknown_affix_id(RelicMode::NORMAL, text);
        write_text(folder() / (id + ".json"),
                   R"({"text":")" + text + R"(","mode":"normal","best_entry":"","similarity":0.1,)" +
                       R"("time":"","seen_ms":)" + std::to_string(i + 1) + "}");
    }
    UnknownAffixStore again(folder().string());
    EXPECT_EQ(again.entries().size(), 500u);
    EXPECT_EQ(again.entries().back().text, "词条20");
    EXPECT_EQ(files_with(folder(), ".json"), 500u);
    // A new sighting after the restart is the newest, and one old one goes.
    ASSERT_TRUE(again.record(line("新的")));
    EXPECT_EQ(again.entries().front().text, "新的");
    EXPECT_EQ(again.entries().back().text, "词条21");
}

TEST_F(UnknownAffixStoreTest, DamagedRecordIsSkippedAndTheRestLoaded) {
    {
        UnknownAffixStore store(folder().string());
        ASSERT_TRUE(store.record(line("好的")));
    }
    const std::string bad_id = unknown_affix_id(RelicMode::NORMAL, "坏的");
    write_text(folder() / (bad_id + ".json"), "{ not json");
    // A record whose name does not fit its text is not ours to trust.
    write_text(folder() / "0123456789abcdef.json",
               R"({"text":"别的","mode":"normal","similarity":0.5,"seen_ms":5})");
    write_text(folder() / "fedcba9876543210.png", "orphan picture");
    write_text(folder() / "notes.txt", "the player's own file");

    UnknownAffixStore store(folder().string());
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.entries()[0].text, "好的");
    EXPECT_TRUE(fs::exists(folder() / (bad_id + ".json")));  // left for the player
    EXPECT_FALSE(fs::exists(folder() / "fedcba9876543210.png"));
    EXPECT_TRUE(fs::exists(folder() / "notes.txt"));
}

TEST(UnknownAffixRecord, SeenTimesOutsideAClocksRangeAreRefused) {
    struct Case {
        const char* seen_ms;
        bool accepted;
    };
    const Case cases[] = {
        {"0", true},
        {"1740839107000", true},
        {"253402300799999", true},  // the end of the year 9999
        {"253402300800000", false},
        {"9223372036854775807", false},  // one more would overflow
        {"18446744073709551615", false},
        {"-1", false},
        {"1.5", false},
    };
    for (const Case& c : cases) {
        const Json record = Json::parse(std::string(R"({"text":"词条","mode":"normal","similarity":0.5,"seen_ms":)") +
                                        c.seen_ms + "}");
        EXPECT_EQ(unknown_affix_from_json(record).has_value(), c.accepted) << c.seen_ms;
    }
}

TEST_F(UnknownAffixStoreTest, RecorderWarnsOnceWhenTheFolderCannotBeWritten) {
    write_text(folder(), "a file where the folder should be");
    auto store = std::make_shared<UnknownAffixStore>(folder().string());
    std::vector<std::string> warnings;
    UnknownAffixRecorder recorder;
    recorder.start(store, [&](const std::string& message) { warnings.push_back(message); });
    for (int i = 0; i < 20; ++i)
        recorder.report(line("词条" + std::to_string(i)));
    recorder.finish();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("运行继续"), std::string::npos) << warnings[0];

    // The next run says it again, once.
    recorder.start(store, [&](const std::string& message) { warnings.push_back(message); });
    recorder.report(line("再来"));
    recorder.report(line("再来二"));
    recorder.finish();
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(UnknownAffixStoreTest, RecorderWritesEverythingReportedByTheEndOfTheRun) {
    auto store = std::make_shared<UnknownAffixStore>(folder().string());
    std::vector<std::string> warnings;
    UnknownAffixRecorder recorder;
    recorder.start(store, [&](const std::string& message) { warnings.push_back(message); });
    for (int i = 0; i < 30; ++i)
        recorder.report(line("词条" + std::to_string(i)));
    recorder.finish();
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(store->entries().size(), 30u);
    recorder.report(line("运行结束后"));  // not running: nothing is written
    EXPECT_EQ(store->entries().size(), 30u);
}

}  // namespace
}  // namespace tessera
