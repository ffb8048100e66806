#include "core/utils/json_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_roots.h"

namespace fs = std::filesystem;
using tessera::Json;
using tessera::test::TempRootsTest;

namespace {

class JsonFileTest : public TempRootsTest {};

TEST_F(JsonFileTest, WritesTwoSpaceIndentUnescapedUtf8InKeyOrder) {
    Json value = Json::object();
    value["zeta"] = "深夜";
    value["alpha"] = 1;
    const fs::path path = app_root() / "out.json";
    ASSERT_EQ(tessera::write_json_file(path.string(), value), "");
    EXPECT_EQ(read_text(path), "{\n  \"zeta\": \"深夜\",\n  \"alpha\": 1\n}\n");
}

TEST_F(JsonFileTest, ReadErrorsComeBackAsText) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file at all
    };
    const Case cases[] = {{"missing", nullptr},
                          {"empty", ""},
                          {"not_json", "{oops"},
                          {"bad_utf8", "{\"a\": \"\xff\xfe\"}"}};
    for (const Case& c : cases) {
        const fs::path path = app_root() / (std::string(c.name) + ".json");
        if (c.content) {
            write_text(path, c.content);
        }
        const auto result = tessera::read_json_file(path.string());
        EXPECT_FALSE(result.ok()) << c.name;
    }
}

TEST_F(JsonFileTest, FailedWriteLeavesTheOldFileWhole) {
    const fs::path path = app_root() / "keep.json";
    write_text(path, "{\"old\": true}");
    Json bad = Json::object();
    bad["text"] = std::string("\xff");  // not UTF-8: cannot be serialised
    EXPECT_NE(tessera::write_json_file(path.string(), bad), "");
    EXPECT_EQ(read_text(path), "{\"old\": true}");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(app_root())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(JsonFileTest, WriteIntoMissingDirectoryFails) {
    EXPECT_NE(tessera::write_json_file((app_root() / "no" / "such" / "x.json").string(), Json()),
              "");
}

}  // namespace
