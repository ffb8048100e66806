// The backup a save-load run starts from, made the way the shop page and
// tessera-run make it.
#include <gtest/gtest.h>

#include "core/shop_automation/reroll_backup.h"
#include "support/file_size_limit.h"
#include "support/save_fixture.h"

namespace tessera {
namespace {

class RerollBackupTest : public test::SaveStoreTest {};

TEST_F(RerollBackupTest, ReplacesAnEarlierRunsBackupWithTheSaveAsItIsNow) {
    write_login_file(test::login_file({{BOB, {{"AccountName", "bob"}}},
                                       {ALICE, {{"AccountName", "alice"}, {"MostRecent", "1"}}}}));
    write_file(save_file(ALICE), "now");
    write_file(backup_file(ALICE, REROLL_BACKUP_NAME), "an earlier run");
    const Result<RerollBackup> reroll = prepare_reroll_backup(steam_dir().string());
    ASSERT_TRUE(reroll) << reroll.error();
    EXPECT_EQ(reroll->steam_id, ALICE);
    EXPECT_EQ(std::filesystem::u8path(reroll->backup_path), backup_file(ALICE, REROLL_BACKUP_NAME));
    EXPECT_EQ(read_text(backup_file(ALICE, REROLL_BACKUP_NAME)), "now");
    ASSERT_NE(reroll->store, nullptr);
}

TEST_F(RerollBackupTest, RefusesWithoutAnAccountOrASave) {
    {
        const Result<RerollBackup> reroll = prepare_reroll_backup(steam_dir().string());
        EXPECT_EQ(reroll.error(), "未检测到Steam用户，无法使用合格遗物数量停止功能");
    }
    write_login_file(test::login_file({{ALICE, {{"AccountName", "alice"}}}}));
    const Result<RerollBackup> reroll = prepare_reroll_backup(steam_dir().string());
    EXPECT_FALSE(reroll);
    EXPECT_EQ(reroll.error(), "存档备份失败: 存档文件不存在");
}

TEST_F(RerollBackupTest, AFailedCopyLeavesTheEarlierRunsBackupWhole) {
    write_login_file(test::login_file({{ALICE, {{"AccountName", "alice"}}}}));
    write_file(save_file(ALICE), std::string(5000, 's'));
    write_file(backup_file(ALICE, REROLL_BACKUP_NAME), "an earlier run");
    std::string error;
    {
        test::FileSizeLimit full_disk(1000);
        error = prepare_reroll_backup(steam_dir().string()).error();
    }
    EXPECT_TRUE(error.starts_with("存档备份失败: 备份失败: ")) << error;
    EXPECT_EQ(read_text(backup_file(ALICE, REROLL_BACKUP_NAME)), "an earlier run");
}

}  // namespace
}  // namespace tessera
