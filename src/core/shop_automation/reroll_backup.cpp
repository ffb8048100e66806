#include "core/shop_automation/reroll_backup.h"

namespace tessera {

Result<RerollBackup> prepare_reroll_backup(const std::string& steam_path_setting) {
    using Prepared = Result<RerollBackup>;
    RerollBackup reroll;
    reroll.store = std::make_unique<SaveManager>(steam_path_setting);
    reroll.steam_id = reroll.store->get_most_recent_user();
    if (reroll.steam_id.empty())
        return Prepared::fail("未检测到Steam用户，无法使用合格遗物数量停止功能");
    const std::string backup_path = reroll.store->backup_path(reroll.steam_id, REROLL_BACKUP_NAME);
    // The earlier run's backup stays whole until the new copy is complete, so
    // a copy that fails (a full disk) leaves the player that one.
    const SaveResult backup = reroll.store->replace_backup(reroll.steam_id, REROLL_BACKUP_NAME);
    if (!backup)
        return Prepared::fail("存档备份失败: " + backup.error());
    reroll.backup_path = backup_path;
    return Prepared::ok(std::move(reroll));
}

}  // namespace tessera
