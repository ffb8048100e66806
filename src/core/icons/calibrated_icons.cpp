#include "core/icons/calibrated_icons.h"

#include <array>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "core/utils/console.h"
#include "core/utils/image_file.h"
#include "core/utils/json_file.h"
#include "core/utils/path_text.h"
#include "core/utils/paths.h"
#include "platform/utf8.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

// The cuts are PNG whatever the shipped file is: a JPEG would blur the small
// icons a second time.
const std::array<CalibratedIconInfo, 3> ICONS = {{
    {"data/icon_cup.png", "data/calibration/icon_cup.png", "装备图标（杯）", {24, 24}},
    {"data/icon_bookmark.png", "data/calibration/icon_bookmark.png", "收藏图标（书签）", {24, 24}},
    {"data/template_relic.jpg", "data/calibration/template_relic.png", "商人遗物图标", {80, 80}},
}};

bool readable_image(const std::string& path) {
    return !read_image_file(path, cv::IMREAD_COLOR).empty();
}

}  // namespace

const CalibratedIconInfo& icon_info(CalibratedIcon icon) {
    return ICONS[static_cast<std::size_t>(icon)];
}

std::string calibrated_icon_path(CalibratedIcon icon) {
    return utf8_from_path(
        (path_from_utf8(get_app_root()) / icon_info(icon).calibrated_file).lexically_normal());
}

bool has_calibrated_icon(CalibratedIcon icon) {
    std::error_code error;
    return fs::is_regular_file(path_from_utf8(calibrated_icon_path(icon)), error);
}

IconSource choose_icon_source(CalibratedIcon icon, const std::string& shipped_relative) {
    const std::string calibrated = calibrated_icon_path(icon);
    if (has_calibrated_icon(icon)) {
        if (readable_image(calibrated))
            return {calibrated, true};
        console_line("[警告] 校准图标无法读取，改用默认图标: " +
                     platform::sanitize_utf8(calibrated));
    }
    return {get_resource_path(shipped_relative), false};
}

std::pair<std::string, platform::LogLevel> icon_source_log(CalibratedIcon icon,
                                                           const IconSource& source, bool loaded) {
    const std::string name = icon_info(icon).display_name;
    const std::string path = platform::sanitize_utf8(source.path);
    if (!loaded)
        return {"默认" + name + "缺失或无法读取，无法识别该图标: " + path,
                platform::LogLevel::Warning};
    if (source.calibrated)
        return {"使用校准的" + name + ": " + path, platform::LogLevel::Info};
    return {"使用默认" + name + "（未校准）", platform::LogLevel::Info};
}

Result<void> save_calibrated_icon(CalibratedIcon icon, const cv::Mat& image) {
    if (image.empty() || image.type() != CV_8UC3)
        return Result<void>::fail("没有可保存的图标");
    try {
        return write_image_file(get_user_data_path(icon_info(icon).calibrated_file), image);
    } catch (const std::exception& error) {  // the folder could not be made
        return Result<void>::fail(platform::sanitize_utf8(error.what()));
    }
}

Result<void> remove_calibrated_icons(const std::vector<CalibratedIcon>& icons) {
    for (const CalibratedIcon icon : icons) {
        std::error_code error;
        fs::remove(path_from_utf8(calibrated_icon_path(icon)), error);
        if (error) {
            return Result<void>::fail("无法删除 " +
                                      platform::sanitize_utf8(calibrated_icon_path(icon)) + ": " +
                                      platform::sanitize_utf8(error.message()));
        }
    }
    return Result<void>::ok();
}

std::vector<std::string> calibrated_icon_file_names() {
    std::vector<std::string> names;
    for (const CalibratedIconInfo& info : ICONS)
        names.push_back(utf8_from_path(path_from_utf8(info.calibrated_file).filename()));
    return names;
}

}  // namespace tessera
