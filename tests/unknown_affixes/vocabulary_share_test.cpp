// Export and import of the user vocabularies with the unknown list: what one
// player's file gives another, and files that are not what they claim.
#include "core/unknown_affixes/vocabulary_share.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <algorithm>
#include <opencv2/imgcodecs.hpp>

#include "core/ocr_engine/user_vocabulary.h"
#include "core/unknown_affixes/unknown_affix_store.h"
#include "core/utils/json_file.h"
#include "core/utils/paths.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

using Entries = std::vector<std::string>;

// The entries and unknown lines here stand for texts the game does not have
// (a player's own entries, misreads); only the nearest entries are the game's.

class VocabularyShareTest : public test::TempRootsTest {
  protected:
    std::string share_file() const { return (fs::path(out_.path().toStdString()) / "share.json").string(); }
    // Another player: a fresh application root.
    void become_another_player() {
        ASSERT_TRUE(other_.isValid());
        override_roots(other_.path().toStdString(), test::source_root().string());
    }
    std::string folder() const { return user_unknown_affixes_folder(); }

    QTemporaryDir out_;
    QTemporaryDir other_;
};

TEST_F(VocabularyShareTest, AnotherPlayerGetsTheEntriesAndTheListWithPictures) {
    ASSERT_TRUE(add_user_vocabulary_entries(RelicMode::NORMAL, {"新词条甲"}));
    ASSERT_TRUE(add_user_vocabulary_entries(RelicMode::DEEPNIGHT, {"新词条乙", "降低新词条丙"}));
    UnknownAffixStore store(folder());
    cv::Mat image(18, 90, CV_8UC3, cv::Scalar(40, 50, 60));
    ASSERT_TRUE(
        store.record({"认不出的", RelicMode::DEEPNIGHT, test::affix_entry(7001400), 0.4, image}));
    ASSERT_TRUE(export_vocabulary_share(share_file(), store));

    const Result<Json> written = read_json_file(share_file());
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)["format"], VOCABULARY_SHARE_FORMAT);
    EXPECT_EQ((*written)["user_vocabulary"]["deepnight"].size(), 2u);
    EXPECT_FALSE(written->contains("presets"));

    become_another_player();
    ASSERT_EQ(add_user_vocabulary_entries(RelicMode::NORMAL, {"自己的"})->added.size(), 1u);
    UnknownAffixStore theirs(folder());
    const Result<VocabularyShareImport> imported = import_vocabulary_share(share_file(), theirs);
    ASSERT_TRUE(imported) << imported.error();
    const VocabularyShareImport& result = *imported;
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(result.entries_added, 3);
    EXPECT_EQ(result.unknown_added, 1);
    EXPECT_EQ(read_user_vocabulary(RelicMode::NORMAL).entries, (Entries{"自己的", "新词条甲"}));
    EXPECT_EQ(read_user_vocabulary(RelicMode::DEEPNIGHT).entries,
              (Entries{"新词条乙", "降低新词条丙"}));
    ASSERT_EQ(theirs.entries().size(), 1u);
    EXPECT_EQ(theirs.entries()[0], store.entries()[0]);
    EXPECT_EQ(theirs.image_png(theirs.entries()[0].id), store.image_png(store.entries()[0].id));

    // The same file again adds nothing.
    const Result<VocabularyShareImport> again = import_vocabulary_share(share_file(), theirs);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->entries_added, 0);
    EXPECT_EQ(again->entries_present, 3);
    EXPECT_EQ(again->unknown_added, 0);
}

TEST_F(VocabularyShareTest, BadFilesAndBadPartsAreToldAndTheRestTaken) {
    UnknownAffixStore store(folder());
    struct Case {
        const char* label;
        std::string text;
    };
    const Case refused[] = {
        {"not JSON", "{ nope"},
        {"another format", R"({"format":"tessera-presets","version":1})"},
        {"newer version", R"({"format":"tessera-vocabulary-share","version":99})"},
        {"not an object", "[1,2]"},
    };
    for (const Case& c : refused) {
        write_text(share_file(), c.text);
        const Result<VocabularyShareImport> result = import_vocabulary_share(share_file(), store);
        EXPECT_FALSE(result) << c.label;
        EXPECT_FALSE(result.error().empty()) << c.label;
    }
    EXPECT_FALSE(import_vocabulary_share(share_file() + ".missing", store));
    EXPECT_FALSE(fs::exists(user_vocabulary_path(RelicMode::NORMAL)));

    write_text(share_file(), R"({"format":"tessera-vocabulary-share","version":1,
        "user_vocabulary":{"normal":["好词条", 5, "  "],"deepnight":"not a list"},
        "unknown_affixes":[
          {"text":"有坏图","mode":"normal","best_entry":"","similarity":0.3,"time":"","seen_ms":7,"image_png":"@@@"},
          {"text":"无模式","similarity":0.3,"seen_ms":7},
          "not a record"]})");
    const Result<VocabularyShareImport> imported = import_vocabulary_share(share_file(), store);
    ASSERT_TRUE(imported) << imported.error();
    const VocabularyShareImport& result = *imported;
    EXPECT_EQ(result.entries_added, 1);
    EXPECT_EQ(result.unknown_added, 1);  // text kept, picture left out
    EXPECT_EQ(result.problems.size(), 6u);
    EXPECT_EQ(read_user_vocabulary(RelicMode::NORMAL).entries, Entries{"好词条"});
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.entries()[0].text, "有坏图");
    EXPECT_EQ(store.image_png(store.entries()[0].id), "");
}

// A record the store would not read back at its next start, or one that is
// no affix line at all, is refused with its picture; the rest is taken and
// survives a restart.
TEST_F(VocabularyShareTest, RecordsTheStoreWouldNotKeepAreRefusedWithTheirPictures) {
    std::vector<uchar> png;
    ASSERT_TRUE(cv::imencode(".png", cv::Mat(18, 90, CV_8UC3, cv::Scalar(40, 50, 60)), png));
    const std::string picture =
        QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()))
            .toBase64()
            .toStdString();
    const auto record = [&](const std::string& text, const std::string& best_entry = "") {
        return Json{{"text", text},      {"mode", "normal"}, {"best_entry", best_entry},
                    {"similarity", 0.4}, {"seen_ms", 7},     {"image_png", picture}};
    };
    Json share = {
        {"format", VOCABULARY_SHARE_FORMAT},
        {"version", VOCABULARY_SHARE_VERSION},
        {"unknown_affixes",
         Json::array({record("也认不出的", std::string(UnknownAffixStore::MAX_RECORD_BYTES, 'x')),
                      record("【F2】购买"), record("stray marks"), record("认不出的")})}};
    ASSERT_TRUE(write_json_file(share_file(), share));
    UnknownAffixStore store(folder());

    const Result<VocabularyShareImport> imported = import_vocabulary_share(share_file(), store);
    ASSERT_TRUE(imported) << imported.error();
    const VocabularyShareImport& result = *imported;
    EXPECT_EQ(result.unknown_added, 1);
    ASSERT_EQ(result.problems.size(), 3u);
    EXPECT_EQ(result.problems[0].rfind("未知词条第1项", 0), 0u) << result.problems[0];
    EXPECT_NE(result.problems[0].find("过大"), std::string::npos) << result.problems[0];
    for (int i : {1, 2}) {
        EXPECT_EQ(result.problems[i].rfind("未知词条第" + std::to_string(i + 1) + "项", 0), 0u)
            << result.problems[i];
        EXPECT_NE(result.problems[i].find("不是词条"), std::string::npos) << result.problems[i];
    }
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.entries()[0].text, "认不出的");
    const std::string id = store.entries()[0].id;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder()))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Entries{id + ".json", id + ".png"}));

    UnknownAffixStore restarted(folder());
    EXPECT_EQ(restarted.entries(), store.entries());
    EXPECT_FALSE(restarted.image_png(id).empty());

    // The store itself writes no record it would not read back.
    const std::optional<UnknownAffix> big = unknown_affix_from_json(share["unknown_affixes"][0]);
    ASSERT_TRUE(big);
    EXPECT_NE(restarted.merge(*big, std::string(png.begin(), png.end())).error().find("过大"),
              std::string::npos);
    EXPECT_EQ(restarted.entries().size(), 1u);
}

TEST_F(VocabularyShareTest, AFileThatWouldOverfillAVocabularyIsRefusedWhole) {
    Entries many;
    for (int i = 0; i < 1200; ++i)
        many.push_back("词条" + std::to_string(i) + std::string(1000, 'x'));
    Json share = {{"format", VOCABULARY_SHARE_FORMAT},
                  {"version", VOCABULARY_SHARE_VERSION},
                  {"user_vocabulary", {{"normal", Entries{"小词条"}}, {"deepnight", many}}},
                  {"unknown_affixes", Json::array({Json{{"text", "认不出的"},
                                                        {"mode", "normal"},
                                                        {"similarity", 0.4},
                                                        {"seen_ms", 7}}})}};
    ASSERT_TRUE(write_json_file(share_file(), share));
    ASSERT_EQ(add_user_vocabulary_entries(RelicMode::DEEPNIGHT, {"自己的"})->added.size(), 1u);
    UnknownAffixStore store(folder());

    const Result<VocabularyShareImport> result = import_vocabulary_share(share_file(), store);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("超过上限"), std::string::npos) << result.error();
    EXPECT_FALSE(fs::exists(user_vocabulary_path(RelicMode::NORMAL)));
    EXPECT_EQ(read_user_vocabulary(RelicMode::DEEPNIGHT).entries, Entries{"自己的"});
    EXPECT_TRUE(store.entries().empty());
}

// A vocabulary file that cannot be read costs its own mode only.
TEST_F(VocabularyShareTest, AnUnreadableVocabularySkipsItsModeAndTakesTheRest) {
    fs::create_directories(user_vocabulary_path(RelicMode::NORMAL));  // a folder, not a file
    write_text(share_file(), R"({"format":"tessera-vocabulary-share","version":1,
        "user_vocabulary":{"normal":["甲"],"deepnight":["乙"]},
        "unknown_affixes":[{"text":"认不出的","mode":"normal","similarity":0.4,"seen_ms":7}]})");
    UnknownAffixStore store(folder());

    const Result<VocabularyShareImport> imported = import_vocabulary_share(share_file(), store);
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ(imported->entries_added, 1);
    EXPECT_EQ(imported->unknown_added, 1);
    ASSERT_EQ(imported->problems.size(), 1u);
    EXPECT_EQ(imported->problems[0].rfind("无法写入用户词条库 normal", 0), 0u)
        << imported->problems[0];
    EXPECT_EQ(read_user_vocabulary(RelicMode::DEEPNIGHT).entries, Entries{"乙"});
}

}  // namespace
}  // namespace tessera
