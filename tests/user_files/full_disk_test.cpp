// Every writer of the player's files on a disk that fills up mid-write: the
// caller hears of the failure, and no file changes, none appears.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <opencv2/core.hpp>

#include "core/automation/failed_check_picture.h"
#include "core/icons/calibrated_icons.h"
#include "core/ocr_engine/user_vocabulary.h"
#include "core/preset_manager/preset_manager.h"
#include "core/preset_transfer/preset_transfer.h"
#include "core/relic_records/relic_record_file.h"
#include "core/save_manager/save_file_copy.h"
#include "core/settings/settings.h"
#include "core/unknown_affixes/unknown_affix_store.h"
#include "support/file_size_limit.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

class FullDiskTest : public test::TempRootsTest {
  protected:
    // Every file below the application root with its content.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(app_root()))
            if (entry.is_regular_file())
                files[entry.path().string()] = read_text(entry.path());
        return files;
    }
};

cv::Mat noise(int side) {
    cv::Mat image(side, side, CV_8UC3);
    cv::randu(image, 0, 255);  // incompressible, so the PNG is large
    return image;
}

RelicRecord relic(int index) {
    RelicRecord record;
    record.timestamp = "2025-01-31T08:05:09";
    record.index = index;
    const std::string affix = test::affix_entry(7000002);
    record.affixes.push_back({affix, affix, true, false, 1.0});
    return record;
}

TEST_F(FullDiskTest, EveryWriterReportsItAndChangesNoFile) {
    struct Case {
        const char* name;
        std::function<void()> prepare;   // runs without the limit
        std::function<std::string()> write;  // the failure it reports; empty claims success
    };
    std::unique_ptr<PresetManager> presets;
    const Case cases[] = {
        {"settings", [] {}, [] { return SettingsStore::user().save(Settings{}).error(); }},
        {"presets", [&] { presets = std::make_unique<PresetManager>(); },
         [&] {
             presets->update_general_preset(
                 RelicMode::NORMAL, std::vector<std::string>(40, test::affix_entry(7000002)));
             return presets->last_save().error();
         }},
        {"presets import and its backup",
         [&] {
             PresetManager written;  // the defaults, as a first start writes them
             write_text(app_root() / "import.json", read_text(data_file("presets.json")));
         },
         [&] {
             const PresetImport import = import_presets((app_root() / "import.json").string(),
                                                        data_file("presets.json").string());
             return import.outcome == PresetImport::Outcome::FAILED ? import.detail : "";
         }},
        {"relic records", [] {},
         [] {
             return RelicRecordFile(REPO_SOLD_RELICS_FILE, "售出遗物")
                 .save({relic(1), relic(2), relic(3)})
                 .error();
         }},
        {"user vocabulary",
         [&] { write_text(user_vocabulary_path(RelicMode::NORMAL), "旧词条\n"); },
         [] {
             return add_user_vocabulary_entries(RelicMode::NORMAL, {std::string(300, 'a')}).error();
         }},
        {"unknown affix and its picture", [] {},
         [] {
             UnknownAffixStore store(user_unknown_affixes_folder());
             // A read the game does not have, near one of its entries.
             return store
                 .record(
                     {"未知的词条", RelicMode::NORMAL, test::affix_entry(7000002), 0.5, noise(64)})
                 .error();
         }},
        {"calibration cut", [&] { write_text(calibrated_icon_path(CalibratedIcon::CUP), "old"); },
         [] { return save_calibrated_icon(CalibratedIcon::CUP, noise(64)).error(); }},
        {"failure picture", [] {},
         [] {
             return save_failed_check_picture(noise(64), {0, 0, 10, 10}, "merchant", "商店", "")
                 .error();
         }},
        {"save copy",
         [&] {
             write_text(app_root() / "save.sl2", std::string(5000, 's'));
             write_text(app_root() / "backup.sl2", "old");
         },
         [&] {
             return copy_file_whole(app_root() / "save.sl2", app_root() / "backup.sl2").error();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const auto before = snapshot();
        std::string error;
        {
            test::FileSizeLimit limit(64);
            error = c.write();
        }
        EXPECT_NE(error, "");
        EXPECT_EQ(snapshot(), before);
    }
}

}  // namespace
}  // namespace tessera
