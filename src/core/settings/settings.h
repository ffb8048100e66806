#pragma once

#include <string>
#include <variant>

#include "core/save_manager/steam_locations.h"
#include "core/utils/json_file.h"
#include "core/utils/result.h"
#include "platform/capture_choice.h"
#include "platform/stop_key.h"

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
    // Windows' usual folder; empty (detect) on Linux, where Steam lives in
    // the home folder.
    std::string steam_path = default_steam_path_setting();
    bool ocr_debug = false;
    double template_threshold = DEFAULT_TEMPLATE_THRESHOLD;
    int brightness_threshold = DEFAULT_BRIGHTNESS_THRESHOLD;
    bool sl_mode_enabled = false;
    bool developer_mode = false;
    std::string stop_key = platform::DEFAULT_STOP_KEY;
    // "截图方式", by its word in the file (capture_method_key).
    std::string capture_method = "auto";

    // The capture method the setting names.
    platform::CaptureMethod capture() const {
        return platform::capture_method_from_key(capture_method)
            .value_or(platform::CaptureMethod::Auto);
    }

    bool operator==(const Settings&) const = default;
};

// One key of the file: where it lives in the record and, for numbers, the
// range a value must lie in to be taken. The default is the member's initial
// value in Settings.
struct SettingKey {
    const char* key;
    std::variant<bool Settings::*, int Settings::*, double Settings::*, std::string Settings::*>
        member;
    double min = 0.0;
    double max = 0.0;
};

// The keys, in the file's order.
inline const SettingKey SETTING_KEYS[] = {
    {"allow_operate_favorited", &Settings::allow_operate_favorited},
    {"require_double_valid", &Settings::require_double_valid},
    {"shop_require_double_valid", &Settings::shop_require_double_valid},
    {"steam_path", &Settings::steam_path},
    {"ocr_debug", &Settings::ocr_debug},
    {"template_threshold", &Settings::template_threshold, 0.0, 1.0},
    {"brightness_threshold", &Settings::brightness_threshold, 0.0, 255.0},
    {"sl_mode_enabled", &Settings::sl_mode_enabled},
    {"developer_mode", &Settings::developer_mode},
    {"stop_key", &Settings::stop_key},
    {"capture_method", &Settings::capture_method},
};

// Flags of the window rather than settings of the automation: written after
// the settings, each only once it was set, and kept by every save.
inline constexpr char WELCOME_SHOWN_KEY[] = "welcome_shown";
inline constexpr char SHOW_DEBUG_LOG_KEY[] = "show_debug_log";  // the log views' "显示调试信息"
inline constexpr const char* WINDOW_FLAG_KEYS[] = {WELCOME_SHOWN_KEY, SHOW_DEBUG_LOG_KEY};

// The keys, in the file's order.
Json settings_to_json(const Settings& settings);

// Takes each key that is present, of the right kind and in range; every other
// key keeps its default. Never throws.
Settings settings_from_json(const Json& json);

// The settings file: reading with per-key fallbacks, and writing only what
// the format defines (the keys of SETTING_KEYS, and the window flags as booleans).
class SettingsStore {
  public:
    struct Loaded {
        Settings settings;
        bool exists = false;
        bool welcome_shown = false;
        bool show_debug_log = false;
        std::string error;  // empty when the file was read and holds an object
    };

    explicit SettingsStore(std::string path) : path_(std::move(path)) {}
    // The user's own "data/settings.json".
    static SettingsStore user();

    const std::string& path() const { return path_; }

    // A missing, unreadable or non-object file yields the defaults and an
    // error text (`exists` tells the first case apart).
    Loaded load() const;
    // The keys of `settings`, with the window flags carried over from the
    // file when it holds them.
    Result<void> save(const Settings& settings) const;
    // Sets a window flag, keeping the settings and other flags the file holds.
    // A file that exists but cannot be read as an object is left alone.
    Result<void> store_flag(const char* key, bool value) const;
    Result<void> store_welcome_shown() const { return store_flag(WELCOME_SHOWN_KEY, true); }

  private:
    std::string path_;
};

}  // namespace tessera
