#include "core/utils/json_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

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
    const tessera::Result<void> written = tessera::write_json_file(path.string(), value);
    ASSERT_TRUE(written) << written.error();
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
        ASSERT_FALSE(result) << c.name;
        EXPECT_NE(result.error(), "") << c.name;
        EXPECT_EQ(tessera::file_missing(path.string()), c.content == nullptr) << c.name;
    }
}

// For as long as it lives, this process may map only `headroom` more bytes
// than it has: a larger allocation fails (std::bad_alloc).
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(rlim_t headroom) {
        getrlimit(RLIMIT_AS, &saved_);
        std::ifstream status("/proc/self/status");
        rlim_t mapped = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                mapped = rlim_t(std::stoull(line.substr(7))) * 1024;
        rlimit limit = saved_;
        limit.rlim_cur = mapped + headroom;
        active_ = mapped > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool active() const { return active_; }

  private:
    rlimit saved_{};
    bool active_ = false;
};

// A read takes memory for what the file holds, not for its bound; the bound
// still holds to the byte.
TEST_F(JsonFileTest, ReadsTakeWhatTheFileHoldsWithinItsBound) {
    const fs::path small = app_root() / "small.json";
    write_text(small, "{\"深夜\": [1, 2]}");
    {
        AddressSpaceLimit limit(tessera::MAX_JSON_FILE_BYTES / 4);
        ASSERT_TRUE(limit.active());
        const tessera::Result<Json> json = tessera::read_json_file(small.string());
        const tessera::Result<std::string> file =
            tessera::read_file_bounded(small.string(), tessera::MAX_JSON_FILE_BYTES);
        ASSERT_TRUE(json) << json.error();
        EXPECT_EQ((*json)["深夜"][1], 2);
        ASSERT_TRUE(file) << file.error();
        EXPECT_EQ(*file, "{\"深夜\": [1, 2]}");
    }
    const fs::path sized = app_root() / "sized.txt";
    struct Case {
        std::size_t size;
        bool read;
    };
    for (const Case c : {Case{0, true}, Case{999, true}, Case{1000, true}, Case{1001, false}}) {
        SCOPED_TRACE(c.size);
        write_text(sized, std::string(c.size, 'a'));
        const tessera::Result<std::string> file = tessera::read_file_bounded(sized.string(), 1000);
        EXPECT_EQ(bool(file), c.read) << file.error();
        EXPECT_EQ(file.value_or("").size(), c.read ? c.size : 0u);
        EXPECT_EQ(file.error().empty(), c.read) << "a refused read says why";
    }
}

TEST_F(JsonFileTest, FailedWriteLeavesTheOldFileWhole) {
    const fs::path path = app_root() / "keep.json";
    write_text(path, "{\"old\": true}");
    Json bad = Json::object();
    bad["text"] = std::string("\xff");  // not UTF-8: cannot be serialised
    const tessera::Result<void> written = tessera::write_json_file(path.string(), bad);
    EXPECT_FALSE(written);
    EXPECT_NE(written.error(), "");
    EXPECT_EQ(read_text(path), "{\"old\": true}");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(app_root())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(JsonFileTest, WriteIntoMissingDirectoryFails) {
    const tessera::Result<void> written =
        tessera::write_json_file((app_root() / "no" / "such" / "x.json").string(), Json());
    EXPECT_FALSE(written);
    EXPECT_NE(written.error(), "");
}

}  // namespace
