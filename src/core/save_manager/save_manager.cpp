#include "core/save_manager/save_manager.h"

namespace tessera {

SaveManager::SaveManager(const std::string& steam_path)
    : accounts_(steam_path), store_(accounts_.save_dir_base()) {}

void SaveManager::set_steam_path(const std::string& steam_path) {
    accounts_.set_steam_path(steam_path);
    store_.set_save_dir_base(accounts_.save_dir_base());
}

}  // namespace tessera
