#include "core/settings/settings.h"

#include <cmath>
#include <filesystem>
#include <type_traits>

#include "core/utils/path_text.h"
#include "core/utils/paths.h"

namespace tessera {
namespace {

// A number is taken only when it lies in its key's range, checked before any
// conversion; an integer written as 45.0 by hand still reads as 45.
template <typename T>
void take_number(const Json& value, const SettingKey& setting, T& target) {
    if (!value.is_number()) {
        return;
    }
    const double number = value.get<double>();
    if (!std::isfinite(number) || number < setting.min || number > setting.max) {
        return;
    }
    if constexpr (std::is_same_v<T, int>) {
        if (number != std::trunc(number)) {
            return;
        }
        target = int(number);
    } else {
        target = number;
    }
}

bool is_valid_text(std::string Settings::*member, const std::string& text) {
    if (member == &Settings::stop_key)
        return platform::is_stop_key_name(text);
    if (member == &Settings::capture_method)
        return platform::capture_method_from_key(text).has_value();
    return true;
}

void take(const Json& json, const SettingKey& setting, Settings& settings) {
    const auto it = json.find(setting.key);
    if (it == json.end()) {
        return;
    }
    std::visit(
        [&](auto member) {
            auto& target = settings.*member;
            using T = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<T, bool>) {
                if (it->is_boolean())
                    target = it->template get<bool>();
            } else if constexpr (std::is_same_v<T, std::string>) {
                // The stop key and the capture method are each one of a fixed
                // list; any other text keeps the default.
                if (it->is_string() && is_valid_text(member, it->template get<std::string>()))
                    target = it->template get<std::string>();
            } else {
                take_number(*it, setting, target);
            }
        },
        setting.member);
}

// A file whose status cannot be read (a looping link, a folder we may not
// enter) is there for all we know: it must not be taken for a first start.
bool file_exists(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::symlink_status(path_from_utf8(path), error);
    return (!error && std::filesystem::exists(status)) ||
           (error && error != std::errc::no_such_file_or_directory);
}

bool flag_set(const Json& file, const char* key) {
    const auto it = file.find(key);
    return it != file.end() && it->is_boolean() && it->get<bool>();
}

void carry_flags(const Json& file, Json& record) {
    if (!file.is_object())
        return;
    for (const char* key : WINDOW_FLAG_KEYS) {
        const auto it = file.find(key);
        if (it != file.end() && it->is_boolean())
            record[key] = it->get<bool>();
    }
}

}  // namespace

Json settings_to_json(const Settings& settings) {
    Json json = Json::object();
    for (const SettingKey& setting : SETTING_KEYS) {
        std::visit([&](auto member) { json[setting.key] = settings.*member; }, setting.member);
    }
    return json;
}

Settings settings_from_json(const Json& json) {
    Settings settings;
    if (!json.is_object()) {
        return settings;
    }
    for (const SettingKey& setting : SETTING_KEYS) {
        take(json, setting, settings);
    }
    return settings;
}

SettingsStore SettingsStore::user() {
    return SettingsStore(get_user_data_path_or_report(SETTINGS_FILE));
}

SettingsStore::Loaded SettingsStore::load() const {
    Loaded loaded;
    loaded.exists = file_exists(path_);
    const Result<Json> read = read_json_file(path_);
    if (!read) {
        loaded.error = read.error();
        return loaded;
    }
    if (!read->is_object()) {
        loaded.error = "设置文件的顶层不是对象";
        return loaded;
    }
    loaded.settings = settings_from_json(*read);
    loaded.welcome_shown = flag_set(*read, WELCOME_SHOWN_KEY);
    loaded.show_debug_log = flag_set(*read, SHOW_DEBUG_LOG_KEY);
    return loaded;
}

Result<void> SettingsStore::save(const Settings& settings) const {
    Json record = settings_to_json(settings);
    const Result<Json> current = read_json_file(path_);
    if (current && current->is_object()) {
        carry_flags(*current, record);
    }
    if (Result<void> made = try_ensure_dir(utf8_from_path(path_from_utf8(path_).parent_path()));
        !made) {
        return made;
    }
    return write_json_file(path_, record);
}

Result<void> SettingsStore::store_flag(const char* key, bool value) const {
    const Loaded loaded = load();
    if (loaded.exists && !loaded.error.empty()) {
        return Result<void>::fail(loaded.error);
    }
    // A missing file gets the flag alone, as the settings page then still
    // sees a first start to report.
    Json record = Json::object();
    if (loaded.exists) {
        record = settings_to_json(loaded.settings);
        carry_flags(read_json_file(path_).value_or(Json()), record);
    }
    record[key] = value;
    return write_json_file(path_, record);
}

}  // namespace tessera
