// Crafted and damaged user files: every reader survives them, takes only what
// its format defines, and what it writes back afterwards is small and valid.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/preset_manager/preset_manager.h"
#include "core/preset_transfer/preset_transfer.h"
#include "core/settings/settings.h"
#include "core/utils/json_file.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;
using tessera::Json;
using tessera::RelicMode;
using JsonReadResult = tessera::Result<Json>;
using tessera::test::TempRootsTest;

namespace {

std::string nested_array(int depth) {
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

std::string many_keys(int count, const std::string& prefix) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
        text += (i ? ",\"" : "\"") + prefix + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

TEST(JsonReading, DepthIsBoundedBeforeAnyTreeIsBuilt) {
    EXPECT_TRUE(tessera::parse_json_text(nested_array(tessera::MAX_JSON_DEPTH)));
    for (const int depth : {tessera::MAX_JSON_DEPTH + 1, 100000}) {
        const JsonReadResult read = tessera::parse_json_text(nested_array(depth));
        ASSERT_FALSE(read) << depth;
        EXPECT_NE(read.error().find("嵌套层数超过"), std::string::npos) << read.error();
    }
    std::string objects;
    for (int i = 0; i < 70; ++i) {
        objects += "{\"a\":";
    }
    objects += "1" + std::string(70, '}');
    const JsonReadResult read = tessera::parse_json_text(objects);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("嵌套层数超过"), std::string::npos) << read.error();
}

TEST(JsonReading, KeysKeepFileOrderAndARepeatedKeyItsLastValue) {
    const JsonReadResult read = tessera::parse_json_text(R"({"b": 1, "a": {"y": [1, {"z": 2}]}, "b": 3})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->dump(), R"({"b":3,"a":{"y":[1,{"z":2}]}})");
}

TEST(JsonReading, ErrorTextsAreValidUtf8) {
    const JsonReadResult read = tessera::parse_json_text("{\"a\": \"\xff\xfe\"}");
    ASSERT_FALSE(read);
    EXPECT_NO_THROW(Json(read.error()).dump()) << "dump throws on invalid UTF-8";
}

class HostileFileTest : public TempRootsTest {};

// Each case: file content, and the brightness and threshold the reader must
// take from it.
TEST_F(HostileFileTest, SettingsReaderTakesOnlyKnownKeysInRange) {
    struct Case {
        const char* name;
        std::string content;
        int brightness;
        double threshold;
    };
    const Case cases[] = {
        {"huge double", R"({"brightness_threshold": 1e300, "template_threshold": 1e300})", 45, 0.7},
        {"beyond int", R"({"brightness_threshold": 99999999999})", 45, 0.7},
        {"beyond int64", R"({"brightness_threshold": 18446744073709551615})", 45, 0.7},
        {"negative", R"({"brightness_threshold": -1, "template_threshold": -0.5})", 45, 0.7},
        {"just in range", R"({"brightness_threshold": 255.0, "template_threshold": 1})", 255, 1.0},
        {"fraction", R"({"brightness_threshold": 45.5})", 45, 0.7},
        {"deep welcome", "{\"brightness_threshold\": 7, \"welcome_shown\": " + nested_array(100000) + "}", 45, 0.7},
        {"deep but allowed", "{\"brightness_threshold\": 7, \"x\": " + nested_array(20) + "}", 7, 0.7},
        {"many keys", many_keys(100000, "k").insert(1, "\"brightness_threshold\": 9,"), 9, 0.7},
    };
    for (const Case& c : cases) {
        const fs::path path = data_file("settings.json");
        fs::create_directories(path.parent_path());
        write_text(path, c.content);
        const tessera::SettingsStore store(path.string());
        const auto loaded = store.load();
        EXPECT_EQ(loaded.settings.brightness_threshold, c.brightness) << c.name;
        EXPECT_EQ(loaded.settings.template_threshold, c.threshold) << c.name;

        // What the settings page writes at the next change.
        ASSERT_TRUE(store.save(loaded.settings)) << c.name;
        const JsonReadResult written = tessera::read_json_file(path.string());
        ASSERT_TRUE(written) << c.name;
        EXPECT_EQ(written->size(), 11u) << c.name;
        EXPECT_LT(fs::file_size(path), 1000u) << c.name;
        // And a tick of "不再提示" after it keeps the settings and adds the flag.
        ASSERT_TRUE(store.store_welcome_shown()) << c.name;
        EXPECT_EQ(tessera::read_json_file(path.string()).value_or(Json()).size(), 12u) << c.name;
    }
}

TEST_F(HostileFileTest, SaveCarriesWelcomeShownOnlyAsABoolean) {
    const fs::path path = data_file("settings.json");
    fs::create_directories(path.parent_path());
    const tessera::SettingsStore store(path.string());
    for (const std::string& welcome : {nested_array(100000), std::string("\"yes\""), std::string("true")}) {
        write_text(path, "{\"welcome_shown\": " + welcome + "}");
        ASSERT_TRUE(store.save(tessera::Settings()));
        const Json written = tessera::read_json_file(path.string()).value_or(Json());
        EXPECT_EQ(written.contains("welcome_shown"), welcome == "true") << welcome.substr(0, 10);
    }
}

TEST_F(HostileFileTest, PresetsImportWritesOnlyWhatTheStoreWrites) {
    const std::string good_presets = R"("version": "1.0", "normal_general": null,
        "deepnight_general": null, "normal_dedicated": {}, "deepnight_whitelist_dedicated": {},
        "deepnight_blacklist": null)";
    struct Case {
        const char* name;
        std::string content;
        tessera::PresetImport::Outcome outcome;
    };
    const Case cases[] = {
        {"deep extra key", "{" + good_presets + ", \"extra\": " + nested_array(100000) + "}",
         tessera::PresetImport::Outcome::NOT_JSON},
        {"allowed extra key", "{" + good_presets + ", \"extra\": " + nested_array(30) + "}",
         tessera::PresetImport::Outcome::IMPORTED},
        {"many extra keys", many_keys(50000, "x").insert(1, good_presets + ","),
         tessera::PresetImport::Outcome::IMPORTED},
    };
    const fs::path presets = data_file("presets.json");
    fs::create_directories(presets.parent_path());
    for (const Case& c : cases) {
        const fs::path source = app_root() / "import.json";
        write_text(source, c.content);
        write_text(presets, "{}");
        const auto result = tessera::import_presets(source.string(), presets.string());
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.detail;
        const JsonReadResult written = tessera::read_json_file(presets.string());
        ASSERT_TRUE(written) << c.name;
        EXPECT_LE(written->size(), 6u) << c.name;
        EXPECT_LT(fs::file_size(presets), 2000u) << c.name;
    }
}

TEST_F(HostileFileTest, ImportOfADirectoryIsAFailureNotAFormatError) {
    const auto result = tessera::import_presets(app_root().string(), data_file("presets.json").string());
    EXPECT_EQ(result.outcome, tessera::PresetImport::Outcome::FAILED);
}

TEST_F(HostileFileTest, PresetStoreSurvivesDeepAndWideFiles) {
    const fs::path presets = data_file("presets.json");
    fs::create_directories(presets.parent_path());
    // 2,000 dedicated presets, in file order, and a key nested far too deep.
    std::string dedicated;
    for (int i = 0; i < 2000; ++i) {
        dedicated += (i ? "," : "") + std::string("\"id") + std::to_string(i) +
                     "\": {\"name\": \"p" + std::to_string(i) + "\", \"affixes\": []}";
    }
    write_text(presets, "{\"version\": \"1.0\", \"normal_dedicated\": {" + dedicated + "}}");
    tessera::PresetManager wide;
    const auto list = wide.get_dedicated_presets(RelicMode::NORMAL);
    ASSERT_EQ(list.size(), 2000u);
    EXPECT_EQ(list.front().name, "p0");
    EXPECT_EQ(list.back().name, "p1999");

    write_text(presets, "{\"version\": \"1.0\", \"x\": " + nested_array(100000) + "}");
    tessera::PresetManager deep;
    EXPECT_TRUE(deep.get_general_preset(RelicMode::NORMAL).has_value()) << "defaults in memory";
}

}  // namespace
