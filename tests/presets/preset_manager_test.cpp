#include "core/preset_manager/preset_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "support/game_text.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;
using tessera::Preset;
using tessera::PresetManager;
using tessera::RelicMode;
using tessera::test::affix_entry;
using tessera::test::TempRootsTest;
using Entries = std::vector<std::string>;

namespace {

// Effects whose texts fill the fixtures: Vigor +1, physical attack up, HP
// on dagger attacks and a curse, continuous HP loss.
constexpr std::int64_t VIGOR = 7000000;
constexpr std::int64_t ATTACK = 7001400;
constexpr std::int64_t DAGGER_HEAL = 7340000;
constexpr std::int64_t CURSE = 6850500;

// An entry as a JSON string, for files written by hand.
std::string quoted(std::int64_t id) {
    return tessera::Json(affix_entry(id)).dump();
}

class PresetManagerTest : public TempRootsTest {
  protected:
    fs::path presets_path() const { return data_file("presets.json"); }

    std::vector<std::string> names(const tessera::PresetList& presets) const {
        std::vector<std::string> result;
        for (const Preset& preset : presets) {
            result.push_back(preset.name);
        }
        return result;
    }
};

const char* const DEFAULT_FILE = R"({
  "version": "1.0",
  "normal_general": {
    "id": "normal_general",
    "name": "普通通用预设",
    "type": "normal_whitelist",
    "affixes": [],
    "is_general": true,
    "is_active": true
  },
  "deepnight_general": {
    "id": "deepnight_general",
    "name": "深夜通用预设",
    "type": "deepnight_whitelist",
    "affixes": [],
    "is_general": true,
    "is_active": true
  },
  "normal_dedicated": {},
  "deepnight_whitelist_dedicated": {},
  "deepnight_blacklist": {
    "id": "deepnight_blacklist",
    "name": "深夜黑名单",
    "type": "deepnight_blacklist",
    "affixes": [],
    "is_general": false,
    "is_active": true
  }
}
)";

TEST_F(PresetManagerTest, FirstStartWritesTheDefaultFileAtOnce) {
    PresetManager store;
    EXPECT_EQ(fs::path(store.presets_file()), presets_path());
    EXPECT_EQ(read_text(presets_path()), DEFAULT_FILE);
    ASSERT_TRUE(store.get_general_preset(RelicMode::NORMAL));
    EXPECT_EQ(store.get_general_preset(RelicMode::NORMAL)->name, "普通通用预设");
    EXPECT_EQ(store.get_general_preset(RelicMode::DEEPNIGHT)->type, "deepnight_whitelist");
    EXPECT_EQ(store.get_blacklist_preset()->id, "deepnight_blacklist");
}

TEST_F(PresetManagerTest, EverythingSurvivesAWriteAndARead) {
    std::vector<std::string> ids;
    {
        PresetManager store;
        store.update_general_preset(RelicMode::NORMAL, {affix_entry(VIGOR), affix_entry(ATTACK)});
        store.update_blacklist_preset({affix_entry(CURSE)});
        for (const char* name : {"丙", "甲", "乙"}) {
            ids.push_back(
                *store.create_dedicated_preset(RelicMode::NORMAL, name, {affix_entry(VIGOR)}));
        }
        ids.push_back(*store.create_dedicated_preset(RelicMode::DEEPNIGHT, "深夜一",
                                                     {affix_entry(VIGOR), affix_entry(ATTACK)}));
        store.toggle_preset_active(RelicMode::NORMAL, ids[1]);
        store.update_dedicated_preset(RelicMode::NORMAL, ids[2], "乙改", std::nullopt);
        store.update_dedicated_preset(RelicMode::DEEPNIGHT, ids[3], std::nullopt,
                                      Entries{affix_entry(DAGGER_HEAL)});
    }
    PresetManager reread;
    EXPECT_EQ(reread.get_general_preset(RelicMode::NORMAL)->affixes,
              (Entries{affix_entry(VIGOR), affix_entry(ATTACK)}));
    EXPECT_EQ(reread.get_blacklist_preset()->affixes, Entries{affix_entry(CURSE)});

    const tessera::PresetList normal = reread.get_dedicated_presets(RelicMode::NORMAL);
    EXPECT_EQ(names(normal), (std::vector<std::string>{"丙", "甲", "乙改"}))
        << "creation order, not name order";
    const std::regex uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (std::size_t i = 0; i < normal.size(); ++i) {
        EXPECT_EQ(normal[i].id, ids[i]);
        EXPECT_TRUE(std::regex_match(normal[i].id, uuid_v4)) << normal[i].id;
        EXPECT_EQ(normal[i].type, "normal_whitelist");
        EXPECT_FALSE(normal[i].is_general);
    }
    EXPECT_EQ(normal[2].affixes, Entries{affix_entry(VIGOR)}) << "name-only update";
    EXPECT_FALSE(normal[1].is_active);
    EXPECT_EQ(names(reread.get_active_dedicated_presets(RelicMode::NORMAL)),
              (std::vector<std::string>{"丙", "乙改"}));

    const tessera::PresetList deep = reread.get_dedicated_presets(RelicMode::DEEPNIGHT);
    ASSERT_EQ(deep.size(), 1u);
    EXPECT_EQ(deep[0].type, "deepnight_whitelist");
    EXPECT_EQ(deep[0].affixes, Entries{affix_entry(DAGGER_HEAL)});
}

TEST_F(PresetManagerTest, TwentyPerModeCountedSeparately) {
    PresetManager store;
    for (int i = 0; i < 20; ++i) {
        store.create_dedicated_preset(RelicMode::NORMAL, std::to_string(i), {affix_entry(VIGOR)});
    }
    const std::string before = read_text(presets_path());
    const auto refused =
        store.create_dedicated_preset(RelicMode::NORMAL, "21st", {affix_entry(VIGOR)});
    ASSERT_FALSE(refused) << "the 21st preset was accepted";
    EXPECT_EQ(refused.error(), "专用预设数量已达上限（20个）");
    EXPECT_EQ(store.get_dedicated_presets(RelicMode::NORMAL).size(), 20u);
    EXPECT_EQ(read_text(presets_path()), before);
    EXPECT_TRUE(
        store.create_dedicated_preset(RelicMode::DEEPNIGHT, "other mode", {affix_entry(VIGOR)}));
}

TEST_F(PresetManagerTest, ToggleFlipsAndMissingActiveCountsAsTrue) {
    write_text(presets_path(), R"({"normal_dedicated": {
        "k1": {"id": "k1", "name": "旧", "affixes": [)" +
                                   quoted(VIGOR) + "]}}}");
    PresetManager store;
    ASSERT_EQ(store.get_active_dedicated_presets(RelicMode::NORMAL).size(), 1u);
    store.toggle_preset_active(RelicMode::NORMAL, "k1");
    EXPECT_FALSE(store.get_dedicated_presets(RelicMode::NORMAL)[0].is_active);
    EXPECT_TRUE(store.get_active_dedicated_presets(RelicMode::NORMAL).empty());
    store.toggle_preset_active(RelicMode::NORMAL, "k1");
    EXPECT_TRUE(PresetManager().get_dedicated_presets(RelicMode::NORMAL)[0].is_active);
}

TEST_F(PresetManagerTest, UnknownIdsChangeAndWriteNothing) {
    PresetManager store;
    const std::string id =
        *store.create_dedicated_preset(RelicMode::NORMAL, "n", {affix_entry(VIGOR)});
    fs::remove(presets_path());  // any write would bring it back

    store.toggle_preset_active(RelicMode::NORMAL, "nope");
    store.toggle_preset_active(RelicMode::DEEPNIGHT, id);  // exists, but in the other mode
    store.delete_dedicated_preset(RelicMode::NORMAL, "nope");
    const tessera::Result<void> updated =
        store.update_dedicated_preset(RelicMode::DEEPNIGHT, id, "x", std::nullopt);
    EXPECT_FALSE(updated) << "update of an unknown id was accepted";
    EXPECT_EQ(updated.error(), "预设不存在: " + id);
    EXPECT_FALSE(fs::exists(presets_path()));
    EXPECT_EQ(store.get_dedicated_presets(RelicMode::NORMAL)[0].name, "n");

    store.delete_dedicated_preset(RelicMode::NORMAL, id);
    EXPECT_TRUE(store.get_dedicated_presets(RelicMode::NORMAL).empty());
    EXPECT_TRUE(PresetManager().get_dedicated_presets(RelicMode::NORMAL).empty());
}

TEST_F(PresetManagerTest, DamagedFileIsKeptUntilTheNextChange) {
    PresetManager store;
    store.create_dedicated_preset(RelicMode::NORMAL, "在内存中", {affix_entry(VIGOR)});
    store.update_general_preset(RelicMode::NORMAL, {affix_entry(VIGOR)});
    write_text(presets_path(), "{not json");

    testing::internal::CaptureStdout();
    store.load_presets();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("[错误] 加载预设失败: "), std::string::npos) << console;
    EXPECT_EQ(read_text(presets_path()), "{not json");
    EXPECT_TRUE(store.get_general_preset(RelicMode::NORMAL)->affixes.empty())
        << "fixed presets reset";
    EXPECT_EQ(store.get_dedicated_presets(RelicMode::NORMAL).size(), 1u) << "dedicated ones kept";

    store.update_blacklist_preset({affix_entry(CURSE)});
    EXPECT_EQ(PresetManager().get_dedicated_presets(RelicMode::NORMAL)[0].name, "在内存中");
}

// The first write after a damaged read keeps the damaged file whole beside
// the new one; damages in the same second each get their own name.
TEST_F(PresetManagerTest, DamagedFileIsMovedAsideWholeBeforeTheFirstWrite) {
    const std::string full = DEFAULT_FILE;
    struct Case {
        const char* label;
        std::string content;
    };
    const Case cases[] = {
        {"torn mid-write", full.substr(0, full.size() / 2)},
        {"not an object", "[1, 2]"},
        {"not utf-8", "{\"normal_general\": {\"name\": \"\xff\"}}"},
    };
    std::multiset<std::string> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write_text(presets_path(), c.content);
        testing::internal::CaptureStdout();
        PresetManager store;
        store.create_dedicated_preset(RelicMode::NORMAL, "新的", {affix_entry(VIGOR)});
        store.toggle_preset_active(RelicMode::NORMAL,
                                   store.get_dedicated_presets(RelicMode::NORMAL).at(0).id);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find("[警告] 预设文件无法读取，已原样另存为 " + presets_path().string() +
                               ".damaged-"),
                  std::string::npos)
            << console;
        kept.insert(c.content);
        std::multiset<std::string> aside;
        const std::regex name("presets\\.json\\.damaged-\\d{8}-\\d{6}(-\\d+)?");
        for (const auto& entry : fs::directory_iterator(presets_path().parent_path())) {
            const std::string file = entry.path().filename().string();
            if (file.rfind("presets.json.damaged-", 0) == 0) {
                EXPECT_TRUE(std::regex_match(file, name)) << file;
                aside.insert(read_text(entry.path()));
            }
        }
        EXPECT_EQ(aside, kept) << "one file aside per damage, none written over";
        EXPECT_EQ(PresetManager().get_dedicated_presets(RelicMode::NORMAL).at(0).name, "新的");
    }
}

TEST_F(PresetManagerTest, BadFilesLoadWhatIsReadableAndAreNotRewritten) {
    std::string twenty_one = R"({"normal_general": null, "normal_dedicated": {)";
    for (int i = 0; i < 21; ++i) {
        twenty_one += i ? ",\"id" : "\"id";
        twenty_one += std::to_string(i);
        twenty_one += R"(": {"name": "p", "affixes": []})";
    }
    twenty_one += "}}";
    struct Case {
        const char* label;
        std::string content;
        bool normal_general;  // present?
        bool deepnight_general;
        std::vector<std::string> names;  // normal dedicated, in order
    };
    const Case cases[] = {
        {"empty", "", true, true, {}},
        {"not json", "{\"version\": ", true, true, {}},
        {"array", "[1, 2]", true, true, {}},
        {"not utf-8", "{\"normal_general\": {\"name\": \"\xff\"}}", true, true, {}},
        {"null and missing maps",
         R"({"normal_general": null, "deepnight_general": null,
             "normal_dedicated": null, "deepnight_blacklist": null})",
         false,
         false,
         {}},
        {"wrong types: map and fixed preset",
         R"({"normal_dedicated": [1], "deepnight_general": 7})",
         false,
         true,
         {}},
        {"broken records",
         R"({"normal_dedicated": {
               "a": {"affixes": [)" +
             quoted(VIGOR) + R"(]},
               "b": {"name": "无词条"},
               "c": "not a record",
               "d": {"name": 5, "affixes": [)" +
             quoted(ATTACK) + ", 3, null, " + quoted(VIGOR) + "]}}}",
         false,
         false,
         {"未命名预设", "无词条", "未命名预设"}},
        {"more than twenty", twenty_one, false, false, std::vector<std::string>(21, "p")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write_text(presets_path(), c.content);
        testing::internal::CaptureStdout();
        PresetManager store;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(bool(store.get_general_preset(RelicMode::NORMAL)), c.normal_general);
        EXPECT_EQ(bool(store.get_general_preset(RelicMode::DEEPNIGHT)), c.deepnight_general);
        EXPECT_EQ(names(store.get_dedicated_presets(RelicMode::NORMAL)), c.names);
        EXPECT_EQ(read_text(presets_path()), c.content) << "file rewritten by a mere read";
        if (c.names.size() >= tessera::MAX_DEDICATED_PRESETS) {
            EXPECT_FALSE(store.create_dedicated_preset(RelicMode::NORMAL, "n", {}));
        }
    }
}

TEST_F(PresetManagerTest, BrokenRecordFieldsFallBackSensibly) {
    write_text(presets_path(), R"({"deepnight_whitelist_dedicated": {
        "key": {"id": "other", "name": "n", "affixes": [)" +
                                   quoted(ATTACK) + ", 3, " + quoted(VIGOR) +
                                   R"(], "is_active": "no"}},
        "deepnight_blacklist": "garbage"})");
    testing::internal::CaptureStdout();
    PresetManager store;
    testing::internal::GetCapturedStdout();
    const Preset preset = store.get_dedicated_presets(RelicMode::DEEPNIGHT).at(0);
    EXPECT_EQ(preset.id, "key") << "the key decides the id";
    EXPECT_EQ(preset.affixes, (Entries{affix_entry(ATTACK), affix_entry(VIGOR)}));
    EXPECT_TRUE(preset.is_active);
    EXPECT_EQ(preset.type, "deepnight_whitelist");
    EXPECT_EQ(store.get_blacklist_preset(), tessera::default_deepnight_blacklist());
}

TEST_F(PresetManagerTest, AbsentFixedPresetsStayAbsentThroughChanges) {
    write_text(presets_path(), R"({"normal_general": null})");
    PresetManager store;
    store.update_general_preset(RelicMode::NORMAL, {affix_entry(VIGOR)});
    store.update_blacklist_preset({affix_entry(CURSE)});
    EXPECT_EQ(read_text(presets_path()), R"({"normal_general": null})") << "nothing to update";
    store.create_dedicated_preset(RelicMode::NORMAL, "n", {});
    PresetManager reread;
    EXPECT_FALSE(reread.get_general_preset(RelicMode::NORMAL));
    EXPECT_FALSE(reread.get_blacklist_preset());
    EXPECT_NE(read_text(presets_path()).find("\"normal_general\": null"), std::string::npos);
}

TEST_F(PresetManagerTest, UnwritableDataFolderKeepsTheStoreWorking) {
    write_text(app_root() / "data", "a file where the folder should be");
    testing::internal::CaptureStdout();
    PresetManager store;
    const std::string id =
        *store.create_dedicated_preset(RelicMode::NORMAL, "只在内存", {affix_entry(VIGOR)});
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("[错误] 保存预设失败"), std::string::npos) << console;
    EXPECT_EQ(store.get_dedicated_presets(RelicMode::NORMAL).at(0).id, id);
    EXPECT_TRUE(store.get_general_preset(RelicMode::NORMAL));
}

// The entry an effect had before the game reworded it.
std::string old_wording(std::int64_t id) {
    for (const auto& [old_entry, now] : tessera::test::game_effects().renamed()) {
        if (now == affix_entry(id)) {
            return old_entry;
        }
    }
    ADD_FAILURE() << "no earlier wording of effect " << id;
    return {};
}

// Invented: the player's own text, which no vocabulary holds.
const std::string UNKNOWN = "玩家自己写的词条（游戏中没有）";

class RenamedAffixesTest : public PresetManagerTest {
  protected:
    // Art gauge +1, stamina on hit and an effect of a character, each also
    // under the wording the game used before.
    static constexpr std::int64_t GAUGE = 7000900;
    static constexpr std::int64_t STAMINA = 7100100;
    static constexpr std::int64_t EXECUTOR = 7034400;

    std::string notice() const {
        return "[信息] 预设词条已按游戏新版文本更新: " + old_wording(GAUGE) + " -> " +
               affix_entry(GAUGE) + ", " + old_wording(STAMINA) + " -> " + affix_entry(STAMINA) +
               ", " + old_wording(EXECUTOR) + " -> " + affix_entry(EXECUTOR) + "\n";
    }

    // Both wordings of STAMINA in the general preset; the old GAUGE in two presets.
    std::string players_file(const std::string& extra_dedicated = "") const {
        const auto q = [](const std::string& text) { return tessera::Json(text).dump(); };
        return R"({"normal_general": {"name": "通用", "affixes": [)" + q(old_wording(GAUGE)) +
               ", " + quoted(VIGOR) + ", " + q(old_wording(STAMINA)) + ", " + quoted(STAMINA) +
               ", " + q(UNKNOWN) + R"(]},
  "deepnight_general": {"name": "深夜", "affixes": [)" +
               q(old_wording(EXECUTOR)) + R"(]},
  "normal_dedicated": {)" +
               extra_dedicated + R"("k1": {"name": "专用", "affixes": [)" + q(old_wording(GAUGE)) +
               "]}}}";
    }
};

TEST_F(RenamedAffixesTest, OldWordingsTakeTheCurrentTextOnceWithOneNotice) {
    write_text(presets_path(), players_file());
    testing::internal::CaptureStdout();
    PresetManager store;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), notice());

    const Entries general = {affix_entry(GAUGE), affix_entry(VIGOR), affix_entry(STAMINA), UNKNOWN};
    EXPECT_EQ(store.get_general_preset(RelicMode::NORMAL)->affixes, general)
        << "renamed in place, the old wording of a held effect dropped, the unknown one kept";
    EXPECT_EQ(store.get_general_preset(RelicMode::DEEPNIGHT)->affixes,
              Entries{affix_entry(EXECUTOR)});
    EXPECT_EQ(store.get_dedicated_presets(RelicMode::NORMAL).at(0).affixes,
              Entries{affix_entry(GAUGE)});

    // Written back: a second start finds nothing to rename and writes nothing.
    const std::string written = read_text(presets_path());
    EXPECT_EQ(written.find(old_wording(GAUGE)), std::string::npos) << written;
    testing::internal::CaptureStdout();
    PresetManager again;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(again.get_general_preset(RelicMode::NORMAL)->affixes, general);
    EXPECT_EQ(read_text(presets_path()), written);
}

TEST_F(RenamedAffixesTest, AFileWithoutOldWordingsOrNeedingRepairsIsNotRewritten) {
    struct Case {
        const char* label;
        std::string content;
        Entries general;
        bool notice;
    };
    const Case cases[] = {
        {"unknown entries only",
         R"({"normal_general": {"name": "n", "affixes": [)" + quoted(VIGOR) + ", " +
             tessera::Json(UNKNOWN).dump() + "]}}",
         {affix_entry(VIGOR), UNKNOWN},
         false},
        // The broken record would be lost by a write: renamed in memory only.
        {"renamed, but a record is broken",
         players_file(R"("broken": "not a record", )"),
         {affix_entry(GAUGE), affix_entry(VIGOR), affix_entry(STAMINA), UNKNOWN},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write_text(presets_path(), c.content);
        testing::internal::CaptureStdout();
        PresetManager store;
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(console.find(notice()) != std::string::npos, c.notice) << console;
        EXPECT_EQ(store.get_general_preset(RelicMode::NORMAL)->affixes, c.general);
        EXPECT_EQ(read_text(presets_path()), c.content);
    }
}

// The keys are the text of presets, vocabularies, records and arguments:
// each must read back as its own mode, and no other text as any.
TEST(RelicModeKey, ReadsBackEachModeAndRefusesOtherText) {
    for (const RelicMode mode : {RelicMode::NORMAL, RelicMode::DEEPNIGHT})
        EXPECT_EQ(tessera::relic_mode_from_key(tessera::relic_mode_key(mode)), mode);
    EXPECT_STREQ(tessera::relic_mode_key(RelicMode::NORMAL), "normal");
    EXPECT_STREQ(tessera::relic_mode_key(RelicMode::DEEPNIGHT), "deepnight");
    for (const char* key : {"", "Normal", "deep", "deepnight "})
        EXPECT_FALSE(tessera::relic_mode_from_key(key)) << key;
}

}  // namespace
