// A data folder whose state cannot be read or used: the window still starts,
// and a later save reports its own failure instead of ending the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/user_files/user_files.h"
#include "support/temp_roots.h"
#include "ui/main_window.h"
#include "ui/pages/page_settings.h"
#include "ui/widgets/switch_button.h"

namespace fs = std::filesystem;

namespace {

class DataFolderFaultTest : public tessera::test::TempRootsTest {
  protected:
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(app_root() / "data", fs::perms::owner_all, ignored);
        TempRootsTest::TearDown();
    }
};

TEST_F(DataFolderFaultTest, WindowStartsAndSavesFailQuietly) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& data)> make;
        bool needs_non_root = false;
    };
    const Case cases[] = {
        {"data is a file", [](const fs::path& data) { std::ofstream(data) << "x"; }},
        {"data is a looping link", [](const fs::path& data) { fs::create_symlink(data, data); }},
        {"settings.json is a looping link",
         [](const fs::path& data) {
             fs::create_directory(data);
             fs::create_symlink(data / "settings.json", data / "settings.json");
         }},
        {"settings.json is a folder",
         [](const fs::path& data) { fs::create_directories(data / "settings.json"); }},
        {"presets.json is a looping link",
         [](const fs::path& data) {
             fs::create_directory(data);
             fs::create_symlink(data / "presets.json", data / "presets.json");
         }},
        {"data may not be entered",
         [](const fs::path& data) {
             fs::create_directory(data);
             fs::permissions(data, fs::perms::none);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_non_root && geteuid() == 0) {
            continue;  // root enters every folder
        }
        const fs::path data = app_root() / "data";
        std::error_code ignored;
        fs::permissions(data, fs::perms::owner_all, ignored);
        fs::remove_all(data, ignored);
        c.make(data);

        tessera::remove_user_file_leftovers();
        tessera::MainWindow window;
        ASSERT_NE(window.settings_page(), nullptr);
        auto* any_switch = window.settings_page()->findChild<tessera::SwitchButton*>();
        ASSERT_NE(any_switch, nullptr);
        any_switch->click();  // a save that fails says so on the console and goes on
    }
}

}  // namespace
