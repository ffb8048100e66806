#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/preset_manager/preset.h"
#include "core/preset_manager/preset_file.h"
#include "core/preset_manager/preset_renames.h"
#include "core/preset_manager/relic_mode.h"
#include "core/utils/result.h"

namespace tessera {

inline constexpr std::size_t MAX_DEDICATED_PRESETS = 20;

// The one store of all presets, kept in memory and written to
// "data/presets.json" after every change. The UI thread edits it; the runs read
// it once at their start from their worker threads, so every operation holds
// one mutex and every getter returns copies.
//
// Creating in a full mode and changing an unknown dedicated preset fail with
// their message; everything else fails quietly on the console, as a missing
// or damaged file must never stop the program.
class PresetManager {
  public:
    explicit PresetManager(const std::string& data_dir = "data");

    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    // Re-reads the file. A missing file gets the defaults written at once; a
    // damaged one gets the default fixed presets in memory and stays on disk
    // untouched until the next change, which first moves it aside whole as
    // "presets.json.damaged-<time>" (as the relic records do). Affixes the game has since reworded
    // take their current text, said in one console line, and a file read
    // without repairs is written back with them; affixes no vocabulary holds
    // are kept as written.
    void load_presets();
    // The rewordings the last load applied, for the window to tell the player
    // once; cleared by the call.
    std::vector<AffixRename> take_load_renames();
    Result<void> save_presets();
    // How the last write of the file (after any change) went. The changes
    // stay in memory either way.
    Result<void> last_save() const;

    std::optional<Preset> get_general_preset(RelicMode mode) const;
    void update_general_preset(RelicMode mode, const std::vector<std::string>& affixes);

    PresetList get_dedicated_presets(RelicMode mode) const;
    PresetList get_active_dedicated_presets(RelicMode mode) const;
    // The new preset's id.
    Result<std::string> create_dedicated_preset(RelicMode mode, const std::string& name,
                                                const std::vector<std::string>& affixes);
    // The error text, empty when the preset was changed.
    Result<void> update_dedicated_preset(RelicMode mode, const std::string& id,
                                         const std::optional<std::string>& name,
                                         const std::optional<std::vector<std::string>>& affixes);
    void delete_dedicated_preset(RelicMode mode, const std::string& id);
    void toggle_preset_active(RelicMode mode, const std::string& id);

    std::optional<Preset> get_blacklist_preset() const;
    void update_blacklist_preset(const std::vector<std::string>& affixes);

    // The entries the edit dialog offers for a preset type: the shipped file's
    // (read once per store, an edited one is seen after a restart), then the
    // player's own of the type's mode (read at every call).
    std::vector<std::string> load_vocabulary(const std::string& preset_type);

    std::string presets_file() const { return presets_file_; }

  private:
    void _load_locked();
    Result<void> _save_locked();
    Result<void> _move_damaged_aside();
    void _reset_fixed_presets();
    std::optional<Preset>& _general_for(RelicMode mode);
    PresetList& _dedicated_for(RelicMode mode);
    const PresetList& _dedicated_for(RelicMode mode) const;

    mutable std::mutex mutex_;
    std::vector<AffixRename> load_renames_;  // of the last load, until taken
    std::string data_dir_;
    std::string presets_file_;
    PresetState state_;
    Result<void> last_save_ = Result<void>::ok();
    bool damaged_on_disk_ = false;  // the file's last read failed; nothing written since
    std::map<std::string, std::vector<std::string>> vocabulary_cache_;
};

}  // namespace tessera
