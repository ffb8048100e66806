// The player's vocabulary files: what a damaged or hand-edited file yields,
// and that adding keeps everything already in the file.
#include "core/ocr_engine/user_vocabulary.h"

#include <gtest/gtest.h>

#include "support/game_text.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

using Entries = std::vector<std::string>;

// An entry the shipped normal vocabulary holds. The other texts here are
// placeholders for a player's own entries, none of them the game's.
std::string shipped_entry() {
    return test::affix_entry(7000302);
}

TEST(UserVocabularyParse, BadLinesAreSkippedWithAWarningEach) {
    struct Case {
        const char* label;
        std::string bytes;
        Entries known;
        Entries entries;
        size_t warnings;
    };
    const std::string SHIPPED = shipped_entry();
    const Case cases[] = {
        {"plain, trimmed, CRLF and BOM", "\xEF\xBB\xBF 甲 \r\n\t乙\u3000\n", {}, {"甲", "乙"}, 0},
        {"no final line break", "甲\n乙", {}, {"甲", "乙"}, 0},
        {"invalid UTF-8 line", "甲\n\xFF\xFE坏\n乙\n", {}, {"甲", "乙"}, 1},
        {"truncated sequence at the end", "甲\n\xE6\x94", {}, {"甲"}, 1},
        {"empty line in the middle", "甲\n\n乙\n", {}, {"甲", "乙"}, 1},
        {"only spaces", "甲\n   \n\u3000\t\n", {}, {"甲"}, 2},
        {"duplicate", "甲\n乙\n甲\n", {}, {"甲", "乙"}, 1},
        {"duplicate after trimming", "甲\n 甲 \n", {}, {"甲"}, 1},
        {"already shipped", "甲\n" + SHIPPED + "\n", {SHIPPED}, {"甲"}, 1},
        {"arrow is part of the entry", "甲→乙\n", {}, {"甲→乙"}, 0},
        {"BOM starting a later line", "甲\n\uFEFF乙\n \uFEFF\uFEFF丙\n", {}, {"甲", "乙", "丙"}, 0},
        {"BOM and nothing else", "甲\n\uFEFF\n", {}, {"甲"}, 1},
        {"duplicate behind a BOM", "甲\n\uFEFF甲\n", {}, {"甲"}, 1},
        {"empty file", "", {}, {}, 0},
    };
    for (const Case& c : cases) {
        const UserVocabulary read = parse_user_vocabulary(c.bytes, c.known, "test.txt");
        EXPECT_EQ(read.entries, c.entries) << c.label;
        EXPECT_EQ(read.warnings.size(), c.warnings) << c.label;
    }
    // The warning names the line, so the player can find it.
    const UserVocabulary read = parse_user_vocabulary("甲\n\xFF\n", {}, "test.txt");
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_NE(read.warnings[0].find("第2行"), std::string::npos) << read.warnings[0];
}

class UserVocabularyFileTest : public test::TempRootsTest {
  protected:
    std::filesystem::path file(RelicMode mode) const { return user_vocabulary_path(mode); }
};

TEST_F(UserVocabularyFileTest, LivesInTheUserDataFolderPerMode) {
    EXPECT_EQ(std::filesystem::path(user_vocabulary_path(RelicMode::NORMAL)),
              app_root() / "data/user_vocabulary/normal.txt");
    EXPECT_EQ(std::filesystem::path(user_vocabulary_path(RelicMode::DEEPNIGHT)),
              app_root() / "data/user_vocabulary/deepnight.txt");
    EXPECT_FALSE(std::filesystem::exists(app_root() / "data/user_vocabulary"));  // nothing created
    const UserVocabulary missing = read_user_vocabulary(RelicMode::NORMAL);
    EXPECT_TRUE(missing.entries.empty());
    EXPECT_TRUE(missing.warnings.empty());
}

TEST_F(UserVocabularyFileTest, AddingKeepsEveryLineAndRefusesWhatCannotBeAnEntry) {
    const std::string SHIPPED = shipped_entry();
    write_text(file(RelicMode::NORMAL), "旧词条\n\xFF坏行\n旧词条");  // a bad line, no final break
    const Result<UserVocabularyAdd> add = add_user_vocabulary_entries(
        RelicMode::NORMAL, {" 新词条 ", "", "  ", "两\n行", "旧词条", SHIPPED, "新词条", "\xFF"});
    ASSERT_TRUE(add) << add.error();
    EXPECT_EQ(add->added, Entries{"新词条"});
    EXPECT_EQ(add->present, (Entries{"旧词条", SHIPPED, "新词条"}));  // user, shipped, just added
    EXPECT_EQ(add->problems.size(), 4u);
    EXPECT_EQ(read_text(file(RelicMode::NORMAL)), "旧词条\n\xFF坏行\n旧词条\n新词条\n");
    EXPECT_EQ(read_user_vocabulary(RelicMode::NORMAL).entries, (Entries{"旧词条", "新词条"}));
}

// An entry behind a byte order mark (pasted, or from a file's first line)
// is stored and read back the same, without it, wherever it lands in the file.
TEST_F(UserVocabularyFileTest, ByteOrderMarksAtAnEntrysStartAreNoPartOfIt) {
    struct Case {
        const char* label;
        std::string file;  // empty: none
        Entries texts, added, present, read;
        std::size_t problems;
    };
    const Case cases[] = {
        {"first entry of a new file",
         "",
         {"\uFEFF新词条", " \uFEFF\uFEFF 新词条二", "\uFEFF"},
         {"新词条", "新词条二"},
         {},
         {"新词条", "新词条二"},
         1},
        {"appended to a file",
         "旧词条\n",
         {"\uFEFF新词条", "\uFEFF旧词条"},
         {"新词条"},
         {"旧词条"},
         {"旧词条", "新词条"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(file(RelicMode::NORMAL));
        if (!c.file.empty())
            write_text(file(RelicMode::NORMAL), c.file);
        const Result<UserVocabularyAdd> add =
            add_user_vocabulary_entries(RelicMode::NORMAL, c.texts);
        ASSERT_TRUE(add) << add.error();
        EXPECT_EQ(add->added, c.added);
        EXPECT_EQ(add->present, c.present);
        EXPECT_EQ(add->problems.size(), c.problems);
        EXPECT_EQ(read_user_vocabulary(RelicMode::NORMAL).entries, c.read);
        EXPECT_EQ(add_user_vocabulary_entries(RelicMode::NORMAL, {"新词条"})->present,
                  Entries{"新词条"});
    }
}

TEST_F(UserVocabularyFileTest, StampChangesWithEveryWrite) {
    const UserVocabularyStamp before = user_vocabulary_stamp(RelicMode::DEEPNIGHT);
    EXPECT_FALSE(before.exists);
    ASSERT_EQ(add_user_vocabulary_entries(RelicMode::DEEPNIGHT, {"甲"})->added.size(), 1u);
    const UserVocabularyStamp one = user_vocabulary_stamp(RelicMode::DEEPNIGHT);
    EXPECT_NE(one, before);
    ASSERT_EQ(add_user_vocabulary_entries(RelicMode::DEEPNIGHT, {"乙"})->added.size(), 1u);
    EXPECT_NE(user_vocabulary_stamp(RelicMode::DEEPNIGHT), one);
    EXPECT_EQ(user_vocabulary_stamp(RelicMode::DEEPNIGHT),
              user_vocabulary_stamp(RelicMode::DEEPNIGHT));
}

TEST_F(UserVocabularyFileTest, UnwritableFolderLosesNothingAndSaysWhy) {
    write_text(app_root() / "data/user_vocabulary", "a file where the folder should be");
    const Result<UserVocabularyAdd> add = add_user_vocabulary_entries(RelicMode::NORMAL, {"甲"});
    EXPECT_FALSE(add);
    EXPECT_FALSE(add.error().empty());
    // A file that is too big is refused before it is read.
    std::filesystem::remove(app_root() / "data/user_vocabulary");
    write_text(file(RelicMode::NORMAL), std::string(MAX_USER_VOCABULARY_BYTES + 1, 'a'));
    const UserVocabulary read = read_user_vocabulary(RelicMode::NORMAL);
    EXPECT_TRUE(read.entries.empty());
    EXPECT_EQ(read.warnings.size(), 1u);
    EXPECT_FALSE(add_user_vocabulary_entries(RelicMode::NORMAL, {"甲"}));
}

// Entries of about 1 KB each: a file of MAX_USER_VOCABULARY_BYTES holds about a thousand.
Entries long_entries(const std::string& prefix, std::size_t count) {
    Entries entries;
    for (std::size_t i = 0; i < count; ++i)
        entries.push_back(prefix + std::to_string(i) + std::string(1000, 'x'));
    return entries;
}

TEST_F(UserVocabularyFileTest, AnAddThatWouldPassTheReadBoundWritesNothing) {
    const Entries first = long_entries("甲", 900);
    ASSERT_EQ(add_user_vocabulary_entries(RelicMode::NORMAL, first)->added.size(), first.size());
    const std::string before = read_text(file(RelicMode::NORMAL));

    const Entries more = long_entries("乙", 200);
    const Result<UserVocabularyAdd> plan = plan_user_vocabulary_entries(RelicMode::NORMAL, more);
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_GT(plan->file_bytes, MAX_USER_VOCABULARY_BYTES);
    const Result<UserVocabularyAdd> add = add_user_vocabulary_entries(RelicMode::NORMAL, more);
    ASSERT_FALSE(add);
    EXPECT_NE(add.error().find("超过上限"), std::string::npos) << add.error();
    EXPECT_EQ(read_text(file(RelicMode::NORMAL)), before);
    EXPECT_EQ(read_user_vocabulary(RelicMode::NORMAL).entries, first) << "every entry still reads";
    // What still fits is taken.
    EXPECT_EQ(add_user_vocabulary_entries(RelicMode::NORMAL, long_entries("丙", 50))->added.size(),
              50u);
    EXPECT_EQ(read_user_vocabulary(RelicMode::NORMAL).entries.size(), 950u);
}

}  // namespace
}  // namespace tessera
