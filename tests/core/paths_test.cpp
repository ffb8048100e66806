#include "core/utils/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/utils/root_layout.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;
using tessera::test::TempRootsTest;

namespace {

class PathsTest : public TempRootsTest {};

TEST_F(PathsTest, UserDataPathCreatesParentButNotTheFileOrLeaf) {
    const std::string backups = tessera::get_user_data_path("data/save_backups");
    EXPECT_EQ(fs::path(backups), app_root() / "data" / "save_backups");
    EXPECT_TRUE(fs::is_directory(app_root() / "data"));
    EXPECT_FALSE(fs::exists(backups));

    const std::string settings = tessera::get_user_data_path("data/settings.json");
    EXPECT_FALSE(fs::exists(settings));
}

TEST_F(PathsTest, ResultsAreIndependentOfTheWorkingDirectory) {
    const fs::path before = fs::current_path();
    const std::string first = tessera::get_user_data_path("data/presets.json");
    fs::current_path(fs::temp_directory_path());
    const std::string second = tessera::get_user_data_path("data/presets.json");
    const std::string resource = tessera::get_resource_path("data/normal.txt");
    fs::current_path(before);
    EXPECT_EQ(first, second);
    EXPECT_EQ(fs::path(resource), resource_root() / "data" / "normal.txt");
}

TEST_F(PathsTest, PathsAreNormalised) {
    EXPECT_EQ(fs::path(tessera::get_resource_path("data/../resources/./models/x.onnx")),
              resource_root() / "resources" / "models" / "x.onnx");
}

TEST_F(PathsTest, ResourceRootIsNeverWrittenWhenRootsDiffer) {
    use_temp_resource_root();
    tessera::get_resource_path("data/normal.txt");
    tessera::get_user_data_path("data/settings.json");
    EXPECT_FALSE(fs::exists(resource_root() / "data"));
    EXPECT_TRUE(fs::exists(app_root() / "data"));
}

TEST_F(PathsTest, EnsureDirToleratesExistingAndReportsImpossible) {
    const fs::path nested = app_root() / "a" / "b" / "c";
    tessera::ensure_dir(nested.string());
    EXPECT_NO_THROW(tessera::ensure_dir(nested.string()));
    EXPECT_TRUE(fs::is_directory(nested));

    write_text(app_root() / "plain_file", "x");
    EXPECT_THROW(tessera::ensure_dir((app_root() / "plain_file" / "sub").string()),
                 fs::filesystem_error);
}

TEST(PathsDefaultRoot, BuildTreeRunsUseTheSourceTree) {
    tessera::override_roots("", "");
    EXPECT_EQ(fs::path(tessera::get_app_root()),
              fs::weakly_canonical(tessera::test::source_root()));
    EXPECT_EQ(tessera::get_resource_root(), tessera::get_app_root());
}

// Where each layout puts the two roots, over a throwaway tree that holds a
// build tree, a package prefix (bin/ beside share/tessera-bot), a bin/
// without it and a release folder beside share/tessera-bot.
TEST_F(PathsTest, EachLayoutChoosesItsRoots) {
    const fs::path t = app_root();
    const fs::path src = t / "src", sibling = t / "src/build-win", bin = t / "usr/bin",
                   shared = t / "usr/share/tessera-bot", other = t / "other/bin",
                   release = t / "opt/release", temp = t / "tmp";
    for (const fs::path& dir :
         {src / "build/tools", sibling, bin, shared, other, release, t / "opt/share/tessera-bot"})
        fs::create_directories(dir);
    const fs::path home_data = "/h/.local/share/tessera-bot";
    const std::string ignored = "[警告] XDG_DATA_HOME 不是绝对路径，已忽略: data";
    const std::string no_home = "[错误] 没有可用的 HOME 或 XDG_DATA_HOME，用户数据暂存于 " +
                                (temp / "tessera-bot").string() +
                                "，清理临时文件时会丢失；请设置 HOME 后重新启动";
    struct Case {
        const char* name;
        fs::path exe_dir;
        std::string xdg, home;
        fs::path app, resource;
        std::vector<std::string> warnings;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"inside the build tree", src / "build/tools", "/x", "/h", src, src, {}},
        {"the build tree itself", src / "build", "", "", src, src, {}},
        {"a sibling of the build tree", sibling, "", "/h", sibling, sibling, {}},
        {"package, XDG_DATA_HOME set", bin, "/x/data", "/h", "/x/data/tessera-bot", shared, {}},
        {"package, home only", bin, "", "/h", home_data, shared, {}},
        {"package, relative XDG_DATA_HOME", bin, "data", "/h", home_data, shared, {ignored}},
        {"package, no usable home", bin, "data", "", temp / "tessera-bot", shared, {ignored, no_home}},
        {"bin/ without a shared folder", other, "/x", "/h", other, other, {}},
        {"a release folder beside a shared folder", release, "/x", "/h", release, release, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tessera::RootLayout layout =
            tessera::choose_root_layout({c.exe_dir, src / "build", src, c.xdg, c.home, temp});
        EXPECT_EQ(layout.app_root, c.app);
        EXPECT_EQ(layout.resource_root, c.resource);
        EXPECT_EQ(layout.warnings, c.warnings);
    }
}

}  // namespace
