#include "core/relic_records/relic_record_file.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <filesystem>
#include <string>

#include "support/temp_roots.h"

namespace fs = std::filesystem;
using tessera::Json;
using tessera::RelicRecord;
using tessera::RelicRecordFile;

namespace {

RelicRecord relic(int index, const std::string& timestamp = "") {
    RelicRecord record;
    record.timestamp = timestamp;
    record.index = index;
    record.affixes = {{"体力+3", "体力+3", true, false, 0.95},
                      {"降低最大血量", "降低最大血量", false, false, 0.8125}};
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
              "        \"text\": \"体力+3\",\n"
              "        \"cleaned_text\": \"体力+3\",\n"
              "        \"is_positive\": true,\n"
              "        \"is_unknown\": false,\n"
              "        \"similarity\": 0.95\n"
              "      },\n"
              "      {\n"
              "        \"text\": \"降低最大血量\",\n"
              "        \"cleaned_text\": \"降低最大血量\",\n"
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
             " {\"index\": 1, \"affixes\": [{\"cleaned_text\": \"a\"}]},"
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
    // and nesting just at the depth a record file has.
    write_text(sold_path(),
               "[{\"index\": 4, \"affixes\": [{\"cleaned_text\": \"体力+3\", "
               "\"is_positive\": false}]}]");
    std::vector<RelicRecord> loaded;
    EXPECT_EQ(load_sold(&loaded), "");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].timestamp, "");
    EXPECT_EQ(loaded[0].index, 4);
    ASSERT_EQ(loaded[0].affixes.size(), 1u);
    EXPECT_EQ(loaded[0].affixes[0].text, "体力+3");
    EXPECT_FALSE(loaded[0].affixes[0].is_positive);

    fs::remove(sold_path());
    EXPECT_EQ(load_sold(&loaded), "") << "a missing file is a first start";
    EXPECT_TRUE(loaded.empty());
}

TEST_F(RelicRecordsTest, FailedWriteIsReportedAndAMissingFolderIsMadeAgain) {
    fs::create_directories(sold_path());  // a folder where the file should be
    testing::internal::CaptureStdout();
    EXPECT_FALSE(sold_.save({relic(1)}));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.rfind("保存售出遗物失败: ", 0), 0u) << console;

    fs::remove_all(app_root() / "data");
    EXPECT_TRUE(sold_.save({relic(1)})) << "the data folder is made again";
    EXPECT_TRUE(fs::is_regular_file(sold_path()));
}

}  // namespace
