#pragma once

#include <memory>
#include <string>

#include "core/save_manager/save_manager.h"
#include "core/utils/result.h"

namespace tessera {

// What a save-load run needs to put its starting save back: the store it
// restores through, the account and the backup made at the start.
struct RerollBackup {
    std::unique_ptr<SaveManager> store;
    std::string steam_id;
    std::string backup_path;
};

inline constexpr char REROLL_BACKUP_NAME[] = "sl_auto_backup";

// Backs the most recent account's save up afresh as REROLL_BACKUP_NAME,
// replacing the backup of an earlier run only once the new copy is whole
// (a failed copy leaves the earlier one), with the store built from the
// Steam folder setting (empty: detected). Fails with the player's reason.
Result<RerollBackup> prepare_reroll_backup(const std::string& steam_path_setting);

}  // namespace tessera
