#include "core/preset_manager/preset_file.h"

namespace tessera {
namespace {

constexpr const char* KEY_VERSION = "version";
constexpr const char* KEY_NORMAL_GENERAL = "normal_general";
constexpr const char* KEY_DEEPNIGHT_GENERAL = "deepnight_general";
constexpr const char* KEY_NORMAL_DEDICATED = "normal_dedicated";
constexpr const char* KEY_DEEPNIGHT_DEDICATED = "deepnight_whitelist_dedicated";
constexpr const char* KEY_DEEPNIGHT_BLACKLIST = "deepnight_blacklist";

// Stands in for a dedicated record's missing name, so its card still says something.
constexpr const char* UNNAMED_PRESET = "未命名预设";

Json optional_to_json(const std::optional<Preset>& preset) {
    return preset ? preset_to_json(*preset) : Json(nullptr);
}

Json list_to_json(const PresetList& presets) {
    Json map = Json::object();
    for (const Preset& preset : presets) {
        map[preset.id] = preset_to_json(preset);
    }
    return map;
}

void note(std::vector<std::string>* problems, std::string text) {
    if (problems) {
        problems->push_back(std::move(text));
    }
}

bool is_whole_record(const Json& object) {
    const auto name = object.find("name");
    const auto affixes = object.find("affixes");
    if (name == object.end() || !name->is_string() || affixes == object.end() ||
        !affixes->is_array()) {
        return false;
    }
    for (const Json& affix : *affixes) {
        if (!affix.is_string()) {
            return false;
        }
    }
    return true;
}

Preset read_record(const Json& object, const Preset& fallback, const std::string& where,
                   std::vector<std::string>* problems) {
    if (!is_whole_record(object)) {
        note(problems, "预设 \"" + where + "\" 的名称或词条不完整，已载入可读部分");
    }
    Preset preset = preset_from_json(object, fallback);
    preset.id = fallback.id;  // the slot or key decides the id, whatever the record says
    return preset;
}

std::optional<Preset> read_fixed(const Json& document, const char* key, const Preset& defaults,
                                 std::vector<std::string>* problems) {
    const auto it = document.find(key);
    if (it == document.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_object()) {
        note(problems, std::string("\"") + key + "\" 不是预设对象，已使用默认预设");
        return defaults;
    }
    return read_record(*it, defaults, key, problems);
}

PresetList read_dedicated(const Json& document, const char* key, const char* type,
                          std::vector<std::string>* problems) {
    PresetList presets;
    const auto it = document.find(key);
    if (it == document.end() || it->is_null()) {
        return presets;
    }
    if (!it->is_object()) {
        note(problems, std::string("\"") + key + "\" 不是对象，按空列表处理");
        return presets;
    }
    for (const auto& [id, value] : it->items()) {
        if (!value.is_object()) {
            note(problems, "预设 \"" + id + "\" 不是对象，已忽略");
            continue;
        }
        const Preset fallback{id, UNNAMED_PRESET, type, {}, false, true};
        presets.push_back(read_record(value, fallback, id, problems));
    }
    return presets;
}

}  // namespace

PresetState default_preset_state() {
    return {default_normal_general(),
            default_deepnight_general(),
            {},
            {},
            default_deepnight_blacklist()};
}

Json presets_to_json(const PresetState& state) {
    Json document = Json::object();
    document[KEY_VERSION] = "1.0";
    document[KEY_NORMAL_GENERAL] = optional_to_json(state.normal_general);
    document[KEY_DEEPNIGHT_GENERAL] = optional_to_json(state.deepnight_general);
    document[KEY_NORMAL_DEDICATED] = list_to_json(state.normal_dedicated);
    document[KEY_DEEPNIGHT_DEDICATED] = list_to_json(state.deepnight_dedicated);
    document[KEY_DEEPNIGHT_BLACKLIST] = optional_to_json(state.deepnight_blacklist);
    return document;
}

PresetState presets_from_json(const Json& document, std::vector<std::string>* problems) {
    PresetState state;
    if (!document.is_object()) {
        return state;
    }
    state.normal_general =
        read_fixed(document, KEY_NORMAL_GENERAL, default_normal_general(), problems);
    state.deepnight_general =
        read_fixed(document, KEY_DEEPNIGHT_GENERAL, default_deepnight_general(), problems);
    state.normal_dedicated =
        read_dedicated(document, KEY_NORMAL_DEDICATED, PRESET_TYPE_NORMAL_WHITELIST, problems);
    state.deepnight_dedicated = read_dedicated(document, KEY_DEEPNIGHT_DEDICATED,
                                               PRESET_TYPE_DEEPNIGHT_WHITELIST, problems);
    state.deepnight_blacklist =
        read_fixed(document, KEY_DEEPNIGHT_BLACKLIST, default_deepnight_blacklist(), problems);
    return state;
}

std::vector<std::string> wrongly_typed_preset_keys(const Json& document) {
    std::vector<std::string> wrong;
    if (!document.is_object()) {
        return wrong;
    }
    const auto check = [&](const char* key, auto&& is_right) {
        const auto it = document.find(key);
        if (it != document.end() && !is_right(*it)) {
            wrong.push_back(key);
        }
    };
    const auto fixed = [](const Json& value) {
        return value.is_null() || (value.is_object() && is_whole_record(value));
    };
    const auto dedicated = [](const Json& value) {
        if (!value.is_object()) {
            return false;
        }
        for (const auto& [id, record] : value.items()) {
            if (!record.is_object() || !is_whole_record(record)) {
                return false;
            }
        }
        return true;
    };
    check(KEY_VERSION, [](const Json& value) { return value.is_string(); });
    check(KEY_NORMAL_GENERAL, fixed);
    check(KEY_DEEPNIGHT_GENERAL, fixed);
    check(KEY_NORMAL_DEDICATED, dedicated);
    check(KEY_DEEPNIGHT_DEDICATED, dedicated);
    check(KEY_DEEPNIGHT_BLACKLIST, fixed);
    return wrong;
}

}  // namespace tessera
