#include "core/user_files/user_files.h"

#include <filesystem>

#include "core/icons/calibrated_icons.h"
#include "core/utils/json_file.h"
#include "core/utils/path_text.h"
#include "core/utils/paths.h"

namespace tessera {

void remove_user_file_leftovers() {
    // Every JSON file the program writes below "data".
    static const std::vector<std::string> USER_JSON_FILES = {
        "settings.json",          "presets.json",
        "presets.json.backup",    "repo_sold_relics.json",
        "repo_favorited_relics.json", "shop_qualified_relics.json",
    };
    const std::string folder = utf8_from_path(
        path_from_utf8(get_user_data_path_or_report("data/settings.json")).parent_path());
    remove_atomic_write_leftovers(folder, USER_JSON_FILES);
    // The player's vocabularies, written the same way.
    remove_atomic_write_leftovers(folder + "/user_vocabulary", {"normal.txt", "deepnight.txt"});
    // The player's icon cuts are written the same way, in a folder of their own.
    remove_atomic_write_leftovers(
        utf8_from_path(path_from_utf8(calibrated_icon_path(CalibratedIcon::CUP)).parent_path()),
        calibrated_icon_file_names());
}

}  // namespace tessera
