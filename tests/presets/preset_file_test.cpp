#include "core/preset_manager/preset_file.h"

#include <gtest/gtest.h>

using tessera::Json;
using Keys = std::vector<std::string>;

namespace {

// The import check: a file that parses but would load as something other
// than what it says must be caught before it replaces the user's presets.
TEST(PresetFileTest, WronglyTypedKeysAreNamed) {
    const Json good = tessera::presets_to_json(tessera::default_preset_state());
    EXPECT_EQ(tessera::wrongly_typed_preset_keys(good), Keys{});

    struct Case {
        const char* key;
        Json value;
        bool wrong;
    };
    const Case cases[] = {
        {"version", 1.0, true},
        {"normal_general", nullptr, false},
        {"normal_general", "x", true},
        {"normal_general", Json::parse(R"({"name": "n", "affixes": [1]})"), true},
        {"deepnight_general", Json::parse(R"({"name": "n"})"), true},
        {"normal_dedicated", Json::array(), true},
        {"normal_dedicated", nullptr, true},
        {"deepnight_whitelist_dedicated", Json::parse(R"({"id": 3})"), true},
        {"deepnight_whitelist_dedicated", Json::parse(R"({"id": {"name": "n", "affixes": []}})"),
         false},
        {"deepnight_blacklist", Json::array(), true},
    };
    for (const Case& c : cases) {
        Json document = good;
        document[c.key] = c.value;
        EXPECT_EQ(tessera::wrongly_typed_preset_keys(document), c.wrong ? Keys{c.key} : Keys{})
            << c.key << " = " << c.value.dump();
    }
}

}  // namespace
