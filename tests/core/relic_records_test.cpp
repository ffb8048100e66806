#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <filesystem>
#include <string>

#include "core/relic_records/relic_record_file.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;
using tessera::Json;
using tessera::RelicRecord;
using tessera::RelicRecordFile;

namespace {

// An effect and a curse of data/relic_effects.tsv, as the records hold them.
std::string effect_text() {
    return tessera::test::affix_entry(7000002);
}
std::string curse_text() {
    return tessera::test::affix_entry(6800000);
}

RelicRecord relic(int index, const std::string& timestamp = "") {
    RelicRecord record;
    record.timestamp = timestamp;
    record.index = index;
    record.affixes = {{effect_text(), effect_text(), true, false, 0.95},
                      {curse_text(), curse_text(), false, false, 0.8125}};
    return record;
}

Json as_json(const std::vector<RelicRecord>& records) {
    Json array = Json::array();
    for (const RelicRecord& record : records) {
        array.push_back(tessera::relic_record_to_json(record));
    }
    return array;
}

class RelicRecordsTest : public tessera::test::TempRootsTest {
  protected:
    RelicRecordFile sold_{tessera::REPO_SOLD_RELICS_FILE, "售出遗物"};
    fs::path sold_path() const { return data_file("repo_sold_relics.json"); }

    // Loads the sold file and returns what reached the console.
    std::string load_sold(std::vector<RelicRecord>* records) {
        testing::internal::CaptureStdout();
        *records = sold_.load();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(RelicRecordsTest, RoundTripKeepsOrderAndWritesTheHouseFormat) {
    const std::vector<RelicRecord> records = {relic(1, "2025-01-31T08:05:09"),
                                              relic(7, "2025-01-31T08:05:10.000123")};
    ASSERT_TRUE(sold_.save(records));
    std::vector<RelicRecord> loaded;
    EXPECT_EQ(load_sold(&loaded), "");
    EXPECT_EQ(as_json(loaded), as_json(records));

    ASSERT_TRUE(sold_.save({relic(3, "t")}));
    EXPECT_EQ(read_text(sold_path()),
              "[\n"
              "  {\n"
              "    \"timestamp\": \"t\",\n"
              "    \"index\": 3,\n"
              "    \"affixes\": [\n"
              "      {\n"
              "        \"text\": \"" +
                  effect_text() +
                  "\",\n"
                  "        \"cleaned_text\": \"" +
                  effect_text() +
                  "\",\n"
                  "        \"is_positive\": true,\n"
                  "        \"is_unknown\": false,\n"
                  "        \"similarity\": 0.95\n"
                  "      },\n"
                  "      {\n"
                  "        \"text\": \"" +
                  curse_text() +
                  "\",\n"
                  "        \"cleaned_text\": \"" +
                  curse_text() +
                  "\",\n"
                  "        \"is_positive\": false,\n"
                  "        \"is_unknown\": false,\n"
                  "        \"similarity\": 0.8125\n"
                  "      }\n"
                  "    ]\n"
                  "  }\n"
                  "]\n");

    ASSERT_TRUE(sold_.save({}));
    EXPECT_EQ(read_text(sold_path()), "[]\n");
}

TEST_F(RelicRecordsTest, TimestampIsLocalIsoWithMicrosecondsOnlyWhenNotZero) {
    const QDateTime local(QDate(2025, 1, 31), QTime(8, 5, 9));
    const auto whole = std::chrono::system_clock::time_point(
        std::chrono::seconds(local.toSecsSinceEpoch()));
    struct Case {
        long long micros;
        const char* expected;
    };
    const Case cases[] = {{0, "2025-01-31T08:05:09"},
                          {123, "2025-01-31T08:05:09.000123"},
                          {999999, "2025-01-31T08:05:09.999999"}};
    for (const Case& c : cases) {
        EXPECT_EQ(tessera::format_record_timestamp(whole + std::chrono::microseconds(c.micros)),
                  c.expected);
    }
}

TEST_F(RelicRecordsTest, BadFilesKeepWhatIsReadableAndSaySoOnTheConsole) {
    const std::string good = tessera::relic_record_to_json(relic(2, "x")).dump();
    struct Case {
        const char* name;
        std::string content;
        size_t records;
    };
    const Case cases[] = {
        {"not json", "[{oops", 0},
        {"not utf-8", "[\"\xff\"]", 0},
        {"object", "{\"index\": 1, \"affixes\": []}", 0},
        {"malformed records",
         std::string("[") + good +
             ", 5, {\"affixes\": []}, {\"index\": \"1\", \"affixes\": []},"
             " {\"index\": 1.5, \"affixes\": []}, {\"index\": 1, \"affixes\": {}},"
             " {\"index\": 1, \"affixes\": [{\"cleaned_text\": \"a\", \"is_positive\": 1}]},"
             " {\"index\": 1, \"affixes\": [{\"is_positive\": true}]},"
             " {\"index\": 99999999999, \"affixes\": []}, " +
             good + "]",
         2},
        {"too deep", std::string(10001, '[') + std::string(10001, ']'), 0},
        {"too large", "", 0},  // made below: a sparse file past the reader's bound
    };
    for (const Case& c : cases) {
        write_text(sold_path(), c.content);
        if (std::string(c.name) == "too large") {
            fs::resize_file(sold_path(), tessera::MAX_JSON_FILE_BYTES + 1);
        }
        std::vector<RelicRecord> loaded;
        const std::string console = load_sold(&loaded);
        EXPECT_EQ(loaded.size(), c.records) << c.name;
        EXPECT_EQ(console.rfind("加载售出遗物失败: ", 0), 0u) << c.name << ": " << console;
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << c.name;
        if (std::string(c.name) == "too large") {
            EXPECT_NE(console.find("过大"), std::string::npos) << "refused unread: " << console;
        }
    }
}

TEST_F(RelicRecordsTest, ReadableEdgesAreAccepted) {
    // A record without a timestamp, an affix with only the two needed fields,
    // an older shop record without "is_positive" (a wanted affix), and nesting
    // just at the depth a record file has.
    write_text(sold_path(), "[{\"index\": 4, \"affixes\": [{\"cleaned_text\": \"" + curse_text() +
                                "\", \"is_positive\": false}]},"
                                " {\"index\": 5, \"affixes\": [{\"text\": \"" +
                                effect_text() + "\", \"cleaned_text\": \"" + effect_text() +
                                "\"}]}]");
    std::vector<RelicRecord> loaded;
    EXPECT_EQ(load_sold(&loaded), "");
    ASSERT_EQ(loaded.size(), 2u);
    ASSERT_EQ(loaded[1].affixes.size(), 1u);
    EXPECT_TRUE(loaded[1].affixes[0].is_positive);
    EXPECT_EQ(loaded[0].timestamp, "");
    EXPECT_EQ(loaded[0].index, 4);
    ASSERT_EQ(loaded[0].affixes.size(), 1u);
    EXPECT_EQ(loaded[0].affixes[0].text, curse_text());
    EXPECT_FALSE(loaded[0].affixes[0].is_positive);

    fs::remove(sold_path());
    EXPECT_EQ(load_sold(&loaded), "") << "a missing file is a first start";
    EXPECT_TRUE(loaded.empty());
}

TEST_F(RelicRecordsTest, FailedWriteIsReportedAndAMissingFolderIsMadeAgain) {
    fs::create_directories(sold_path());  // a folder where the file should be
    testing::internal::CaptureStdout();
    const tessera::Result<void> saved = sold_.save({relic(1)});
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(saved);
    EXPECT_EQ(console.rfind("保存售出遗物失败: ", 0), 0u) << console;
    EXPECT_EQ(saved.error(), sold_.notice()) << "the failure is the line the player is shown";

    fs::remove_all(app_root() / "data");
    EXPECT_TRUE(sold_.save({relic(1)})) << "the data folder is made again";
    EXPECT_TRUE(fs::is_regular_file(sold_path()));
}

// Files beside the sold file whose name marks them as set aside.
std::vector<fs::path> set_aside(const fs::path& file) {
    std::vector<fs::path> found;
    const std::string prefix = file.filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

TEST_F(RelicRecordsTest, ARefusedFileIsSetAsideWholeBeforeTheNextWrite) {
    struct Case {
        const char* name;
        std::string content;
        bool loaded_first;
    };
    const Case cases[] = {
        {"torn by a hand edit", "[{\"index\": 1, \"affixes\": [", true},
        {"too deep", std::string(100, '[') + std::string(100, ']'), true},
        {"not a list", "{\"index\": 1, \"affixes\": []}", true},
        {"too large", "[", true},  // grown below past the reader's bound
        {"never loaded by this file", "[{oops", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(app_root() / "data");
        write_text(sold_path(), c.content);
        if (std::string(c.name) == "too large")
            fs::resize_file(sold_path(), tessera::MAX_JSON_FILE_BYTES + 1);
        const auto size = fs::file_size(sold_path());
        RelicRecordFile file(tessera::REPO_SOLD_RELICS_FILE, "售出遗物");
        testing::internal::CaptureStdout();
        if (c.loaded_first) {
            EXPECT_TRUE(file.load().empty());
            EXPECT_NE(file.notice(), "");
        }
        ASSERT_TRUE(file.save({relic(1)}));
        testing::internal::GetCapturedStdout();

        EXPECT_NE(file.notice().find("另存为"), std::string::npos) << file.notice();
        const std::vector<fs::path> aside = set_aside(sold_path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::file_size(aside[0]), size);
        if (size < 1000) {
            EXPECT_EQ(read_text(aside[0]), c.content);
        }
        EXPECT_EQ(tessera::read_relic_records(sold_path().string()).records.size(), 1u);
        ASSERT_TRUE(file.save({relic(1), relic(2)}));
        EXPECT_EQ(set_aside(sold_path()).size(), 1u) << "a good file is not set aside";
    }
}

TEST_F(RelicRecordsTest, OnlyTheNewestRecordsAreKept) {
    const std::size_t max = tessera::MAX_RELIC_RECORDS;
    std::vector<RelicRecord> many;
    for (std::size_t i = 1; i <= max + 3; ++i)
        many.push_back(relic(int(i)));
    fs::create_directories(sold_path().parent_path());
    ASSERT_TRUE(tessera::write_relic_records(sold_path().string(), many));

    std::vector<RelicRecord> loaded;
    load_sold(&loaded);
    ASSERT_EQ(loaded.size(), max);
    EXPECT_EQ(loaded.front().index, 4);
    EXPECT_NE(sold_.notice().find("3"), std::string::npos) << sold_.notice();

    loaded.push_back(relic(int(max) + 4));
    loaded.push_back(relic(int(max) + 5));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(sold_.save(loaded));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(sold_.notice().find("已删除最早的 2 条"), std::string::npos) << sold_.notice();
    const auto written = tessera::read_relic_records(sold_path().string()).records;
    ASSERT_EQ(written.size(), max);
    EXPECT_EQ(written.front().index, 6);
    EXPECT_EQ(written.back().index, int(max) + 5);
}

// The program cannot show a record of the wrong form, so it never drops one:
// every write puts them back as they stood, a fresh list's too.
TEST_F(RelicRecordsTest, RecordsOfTheWrongFormAreWrittenBackAtEveryWrite) {
    const Json good = tessera::relic_record_to_json(relic(1, "x"));
    const Json odd = Json::parse(R"([5, {"index": "1", "affixes": [], "note": "手写"}])");
    write_text(sold_path(), Json::array({good, odd[0], odd[1]}).dump());
    std::vector<RelicRecord> loaded;
    load_sold(&loaded);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_NE(sold_.notice().find("2 条记录格式不正确"), std::string::npos) << sold_.notice();

    loaded.push_back(relic(2, "y"));
    ASSERT_TRUE(sold_.save(loaded));
    const Json written = tessera::parse_json_text(read_text(sold_path())).value_or(Json());
    EXPECT_EQ(written, Json::array({odd[0], odd[1], good, tessera::relic_record_to_json(relic(2, "y"))}));

    ASSERT_TRUE(sold_.save({relic(3)}));
    EXPECT_EQ(tessera::parse_json_text(read_text(sold_path())).value_or(Json()),
              Json::array({odd[0], odd[1], tessera::relic_record_to_json(relic(3))}));
    ASSERT_TRUE(sold_.save({}));
    EXPECT_EQ(tessera::parse_json_text(read_text(sold_path())).value_or(Json()), odd);
}

}  // namespace
