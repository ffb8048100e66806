#include "core/utils/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
