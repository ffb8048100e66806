#include "core/settings/settings.h"

#include <filesystem>

namespace tessera {
namespace {

template <typename T>
void take(const Json& json, const char* key, T& target) {
    const auto it = json.find(key);
    if (it == json.end()) {
        return;
    }
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean())
            target = it->template get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string())
            target = it->template get<std::string>();
    } else if constexpr (std::is_same_v<T, int>) {
        // An integer written as 45.0 by hand still reads as 45.
        if (it->is_number_integer())
            target = it->template get<int>();
        else if (it->is_number_float() &&
                 it->template get<double>() == int(it->template get<double>()))
            target = int(it->template get<double>());
    } else if constexpr (std::is_same_v<T, double>) {
        if (it->is_number())
            target = it->template get<double>();
    }
}

}  // namespace

Json settings_to_json(const Settings& s) {
    Json json = Json::object();
    json["allow_operate_favorited"] = s.allow_operate_favorited;
    json["require_double_valid"] = s.require_double_valid;
    json["shop_require_double_valid"] = s.shop_require_double_valid;
    json["steam_path"] = s.steam_path;
    json["ocr_debug"] = s.ocr_debug;
    json["template_threshold"] = s.template_threshold;
    json["brightness_threshold"] = s.brightness_threshold;
    json["sl_mode_enabled"] = s.sl_mode_enabled;
    json["developer_mode"] = s.developer_mode;
    return json;
}

Settings settings_from_json(const Json& json) {
    Settings s;
    if (!json.is_object()) {
        return s;
    }
    take(json, "allow_operate_favorited", s.allow_operate_favorited);
    take(json, "require_double_valid", s.require_double_valid);
    take(json, "shop_require_double_valid", s.shop_require_double_valid);
    take(json, "steam_path", s.steam_path);
    take(json, "ocr_debug", s.ocr_debug);
    take(json, "template_threshold", s.template_threshold);
    take(json, "brightness_threshold", s.brightness_threshold);
    take(json, "sl_mode_enabled", s.sl_mode_enabled);
    take(json, "developer_mode", s.developer_mode);
    return s;
}

SettingsFile read_settings_file(const std::string& path) {
    JsonReadResult read = read_json_file(path);
    if (!read.ok()) {
        return {Settings(), Json(), read.error};
    }
    if (!read.value.is_object()) {
        return {Settings(), Json(), "设置文件的顶层不是对象"};
    }
    Settings settings = settings_from_json(read.value);
    return {settings, std::move(read.value), ""};
}

bool read_welcome_shown(const std::string& path) {
    const JsonReadResult read = read_json_file(path);
    if (!read.ok() || !read.value.is_object()) {
        return false;
    }
    const auto it = read.value.find("welcome_shown");
    return it != read.value.end() && it->is_boolean() && it->get<bool>();
}

std::string store_welcome_shown(const std::string& path) {
    Json record = Json::object();
    if (std::filesystem::exists(path)) {
        JsonReadResult read = read_json_file(path);
        if (!read.ok()) {
            return read.error;
        }
        if (!read.value.is_object()) {
            return "设置文件的顶层不是对象";
        }
        record = std::move(read.value);
    }
    record["welcome_shown"] = true;
    return write_json_file(path, record);
}

}  // namespace tessera
