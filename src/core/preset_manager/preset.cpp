#include "core/preset_manager/preset.h"

namespace tessera {

const Preset* find_preset(const PresetList& presets, const std::string& id) {
    for (const Preset& preset : presets) {
        if (preset.id == id) {
            return &preset;
        }
    }
    return nullptr;
}

Json preset_to_json(const Preset& preset) {
    Json object = Json::object();
    object["id"] = preset.id;
    object["name"] = preset.name;
    object["type"] = preset.type;
    object["affixes"] = preset.affixes;
    object["is_general"] = preset.is_general;
    object["is_active"] = preset.is_active;
    return object;
}

namespace {

std::string string_or(const Json& object, const char* key, const std::string& fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool bool_or(const Json& object, const char* key, bool fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace

Preset preset_from_json(const Json& object, const Preset& fallback) {
    Preset preset = fallback;
    if (!object.is_object()) {
        return preset;
    }
    preset.name = string_or(object, "name", fallback.name);
    preset.type = string_or(object, "type", fallback.type);
    preset.is_general = bool_or(object, "is_general", fallback.is_general);
    preset.is_active = bool_or(object, "is_active", fallback.is_active);
    const auto affixes = object.find("affixes");
    if (affixes != object.end() && affixes->is_array()) {
        preset.affixes.clear();
        for (const Json& affix : *affixes) {
            if (affix.is_string()) {
                preset.affixes.push_back(affix.get<std::string>());
            }
        }
    }
    return preset;
}

Preset default_normal_general() {
    return {"normal_general", "普通通用预设", PRESET_TYPE_NORMAL_WHITELIST, {}, true, true};
}

Preset default_deepnight_general() {
    return {"deepnight_general", "深夜通用预设", PRESET_TYPE_DEEPNIGHT_WHITELIST, {}, true, true};
}

Preset default_deepnight_blacklist() {
    return {"deepnight_blacklist", "深夜黑名单", PRESET_TYPE_DEEPNIGHT_BLACKLIST, {}, false, true};
}

}  // namespace tessera
