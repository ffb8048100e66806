#pragma once

#include <string>

#include "core/utils/json_file.h"

namespace tessera {

inline constexpr char SETTINGS_FILE[] = "data/settings.json";
inline constexpr char DEFAULT_STEAM_PATH[] = "C:\\Program Files (x86)\\Steam";
inline constexpr double DEFAULT_TEMPLATE_THRESHOLD = 0.7;
inline constexpr int DEFAULT_BRIGHTNESS_THRESHOLD = 45;

// The user's settings as "data/settings.json" holds them. Each member starts
// at the value a reader falls back to when the key is missing.
struct Settings {
    bool allow_operate_favorited = false;
    bool require_double_valid = true;
    bool shop_require_double_valid = true;
    std::string steam_path = DEFAULT_STEAM_PATH;
    bool ocr_debug = false;
    double template_threshold = DEFAULT_TEMPLATE_THRESHOLD;
    int brightness_threshold = DEFAULT_BRIGHTNESS_THRESHOLD;
    bool sl_mode_enabled = false;
    bool developer_mode = false;

    bool operator==(const Settings&) const = default;
};

// The nine keys, in the file's order.
Json settings_to_json(const Settings& settings);

// Takes each key that is present and of the right kind; every other key keeps
// its default. Never throws.
Settings settings_from_json(const Json& json);

struct SettingsFile {
    Settings settings;
    Json raw;           // the parsed file, null when it could not be read
    std::string error;  // empty when the file was read and holds an object
};

// Reads the settings file. A missing, unreadable or non-object file yields the
// defaults and an error text.
SettingsFile read_settings_file(const std::string& path);

// The first-start flag: true only when the file holds "welcome_shown": true.
bool read_welcome_shown(const std::string& path);

// Sets "welcome_shown" to true, keeping every other key of the file. A file
// that exists but cannot be read as an object is left alone. Returns an
// error text, empty on success.
std::string store_welcome_shown(const std::string& path);

}  // namespace tessera
