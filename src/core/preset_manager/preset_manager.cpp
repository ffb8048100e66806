#include "core/preset_manager/preset_manager.h"

#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/ocr_engine/effect_catalogue.h"
#include "core/preset_manager/preset_renames.h"
#include "core/preset_manager/preset_vocabulary.h"
#include "core/utils/atomic_file.h"
#include "core/utils/console.h"
#include "core/utils/json_file.h"
#include "core/utils/path_text.h"
#include "core/utils/paths.h"
#include "platform/utf8.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

std::string new_preset_id() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

Preset* find_in(PresetList& presets, const std::string& id) {
    const auto it = std::find_if(presets.begin(), presets.end(),
                                 [&](const Preset& preset) { return preset.id == id; });
    return it == presets.end() ? nullptr : &*it;
}

std::string whitelist_type(RelicMode mode) {
    return mode == RelicMode::NORMAL ? PRESET_TYPE_NORMAL_WHITELIST
                                     : PRESET_TYPE_DEEPNIGHT_WHITELIST;
}

}  // namespace

PresetManager::PresetManager(const std::string& data_dir) : data_dir_(data_dir) {
    // An unwritable data folder must not keep the window from starting: the
    // path is kept, and each save reports its own failure.
    presets_file_ = get_user_data_path_or_report(data_dir_ + "/presets.json");
    load_presets();
}

void PresetManager::load_presets() {
    std::lock_guard lock(mutex_);
    _load_locked();
}

void PresetManager::_reset_fixed_presets() {
    const PresetState defaults = default_preset_state();
    state_.normal_general = defaults.normal_general;
    state_.deepnight_general = defaults.deepnight_general;
    state_.deepnight_blacklist = defaults.deepnight_blacklist;
}

void PresetManager::_load_locked() {
    damaged_on_disk_ = false;
    std::error_code exists_error;
    if (!fs::exists(path_from_utf8(presets_file_), exists_error) && !exists_error) {
        _reset_fixed_presets();
        _save_locked();
        return;
    }
    const Result<Json> read = read_json_file(presets_file_);
    std::string error = read ? "" : read.error();
    if (read && !read->is_object()) {
        error = "顶层不是JSON对象";
    }
    if (!error.empty()) {
        console_line("[错误] 加载预设失败: " + error);
        damaged_on_disk_ = true;
        // The dedicated presets in memory are kept: they are all the user has
        // left until the damaged file is replaced.
        _reset_fixed_presets();
        return;
    }
    std::vector<std::string> problems;
    state_ = presets_from_json(*read, &problems);
    for (const std::string& problem : problems) {
        console_line("[警告] 预设文件: " + problem);
    }
    const std::vector<AffixRename> renames =
        apply_renamed_affixes(state_, EffectCatalogue::shipped().renamed());
    load_renames_ = renames;
    if (renames.empty()) {
        return;
    }
    console_line(renamed_affixes_notice(renames));
    // A file that needed repairs stays as it is until the next change, as it
    // does without renames: writing it now would drop what could not be read.
    if (problems.empty()) {
        _save_locked();
    }
}

std::vector<AffixRename> PresetManager::take_load_renames() {
    std::lock_guard lock(mutex_);
    return std::exchange(load_renames_, {});
}

Result<void> PresetManager::save_presets() {
    std::lock_guard lock(mutex_);
    return _save_locked();
}

Result<void> PresetManager::last_save() const {
    std::lock_guard lock(mutex_);
    return last_save_;
}

Result<void> PresetManager::_move_damaged_aside() {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path_from_utf8(presets_file_), error))) {
        // Gone meanwhile, or no file of ours (a folder): the write then fails.
        return Result<void>::ok();
    }
    const std::string aside = damaged_file_name(presets_file_);
    fs::rename(path_from_utf8(presets_file_), path_from_utf8(aside), error);
    if (error) {
        return Result<void>::fail("无法另存无法读取的预设文件，未写入: " +
                                  platform::sanitize_utf8(error.message()));
    }
    console_line("[警告] 预设文件无法读取，已原样另存为 " + platform::sanitize_utf8(aside));
    return Result<void>::ok();
}

Result<void> PresetManager::_save_locked() {
    // What the damaged file held may still be wanted: it is kept whole, never
    // written over.
    Result<void> saved = damaged_on_disk_ ? _move_damaged_aside() : Result<void>::ok();
    if (saved) {
        damaged_on_disk_ = false;
        const Result<void> made =
            try_ensure_dir(utf8_from_path(path_from_utf8(presets_file_).parent_path()));
        saved = made ? write_json_file(presets_file_, presets_to_json(state_)) : made;
    }
    if (!saved) {
        console_line("[错误] 保存预设失败: " + saved.error());
    }
    last_save_ = saved;
    return saved;
}

std::optional<Preset>& PresetManager::_general_for(RelicMode mode) {
    return mode == RelicMode::NORMAL ? state_.normal_general : state_.deepnight_general;
}

PresetList& PresetManager::_dedicated_for(RelicMode mode) {
    return mode == RelicMode::NORMAL ? state_.normal_dedicated : state_.deepnight_dedicated;
}

const PresetList& PresetManager::_dedicated_for(RelicMode mode) const {
    return mode == RelicMode::NORMAL ? state_.normal_dedicated : state_.deepnight_dedicated;
}

std::optional<Preset> PresetManager::get_general_preset(RelicMode mode) const {
    std::lock_guard lock(mutex_);
    return mode == RelicMode::NORMAL ? state_.normal_general : state_.deepnight_general;
}

void PresetManager::update_general_preset(RelicMode mode, const std::vector<std::string>& affixes) {
    std::lock_guard lock(mutex_);
    std::optional<Preset>& general = _general_for(mode);
    // An absent general preset has no card to edit it from; nothing to update.
    if (!general) {
        return;
    }
    general->affixes = affixes;
    _save_locked();
}

PresetList PresetManager::get_dedicated_presets(RelicMode mode) const {
    std::lock_guard lock(mutex_);
    return _dedicated_for(mode);
}

PresetList PresetManager::get_active_dedicated_presets(RelicMode mode) const {
    std::lock_guard lock(mutex_);
    const PresetList& presets = _dedicated_for(mode);
    PresetList active;
    std::copy_if(presets.begin(), presets.end(), std::back_inserter(active),
                 [](const Preset& preset) { return preset.is_active; });
    return active;
}

Result<std::string> PresetManager::create_dedicated_preset(
    RelicMode mode, const std::string& name, const std::vector<std::string>& affixes) {
    std::lock_guard lock(mutex_);
    PresetList& presets = _dedicated_for(mode);
    if (presets.size() >= MAX_DEDICATED_PRESETS) {
        return Result<std::string>::fail("专用预设数量已达上限（20个）");
    }
    Preset preset{new_preset_id(), name, whitelist_type(mode), affixes, false, true};
    presets.push_back(preset);
    _save_locked();
    return Result<std::string>::ok(preset.id);
}

Result<void> PresetManager::update_dedicated_preset(
    RelicMode mode, const std::string& id, const std::optional<std::string>& name,
    const std::optional<std::vector<std::string>>& affixes) {
    std::lock_guard lock(mutex_);
    Preset* preset = find_in(_dedicated_for(mode), id);
    if (!preset) {
        return Result<void>::fail("预设不存在: " + id);
    }
    if (name) {
        preset->name = *name;
    }
    if (affixes) {
        preset->affixes = *affixes;
    }
    _save_locked();
    return Result<void>::ok();
}

void PresetManager::delete_dedicated_preset(RelicMode mode, const std::string& id) {
    std::lock_guard lock(mutex_);
    PresetList& presets = _dedicated_for(mode);
    const Preset* preset = find_in(presets, id);
    if (!preset) {
        return;
    }
    presets.erase(presets.begin() + (preset - presets.data()));
    _save_locked();
}

void PresetManager::toggle_preset_active(RelicMode mode, const std::string& id) {
    std::lock_guard lock(mutex_);
    Preset* preset = find_in(_dedicated_for(mode), id);
    if (!preset) {
        return;
    }
    preset->is_active = !preset->is_active;
    _save_locked();
}

std::optional<Preset> PresetManager::get_blacklist_preset() const {
    std::lock_guard lock(mutex_);
    return state_.deepnight_blacklist;
}

void PresetManager::update_blacklist_preset(const std::vector<std::string>& affixes) {
    std::lock_guard lock(mutex_);
    if (!state_.deepnight_blacklist) {
        return;
    }
    state_.deepnight_blacklist->affixes = affixes;
    _save_locked();
}

std::vector<std::string> PresetManager::load_vocabulary(const std::string& preset_type) {
    std::lock_guard lock(mutex_);
    const std::string file = vocabulary_file_for_type(preset_type);
    if (file.empty()) {
        return {};
    }
    auto cached = vocabulary_cache_.find(preset_type);
    if (cached == vocabulary_cache_.end()) {
        VocabularyReadResult read = read_vocabulary_file(get_resource_path(data_dir_ + "/" + file));
        if (!read.problem.empty()) {
            console_line(read.problem);
        }
        cached = vocabulary_cache_.emplace(preset_type, std::move(read.entries)).first;
    }
    // The player's own entries are read afresh: one added a moment ago must
    // be there to choose.
    std::vector<std::string> entries = cached->second;
    const UserVocabulary user = read_user_vocabulary_for_type(preset_type, entries);
    for (const auto& warning : user.warnings) {
        console_line(warning);
    }
    entries.insert(entries.end(), user.entries.begin(), user.entries.end());
    return entries;
}

}  // namespace tessera
