#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/utils/result.h"
#include "platform/log.h"

// The pictures the vision code matches against are our own drawings of the
// game's icons; a player whose game draws them differently replaces them with
// cuts of their own screen. The cuts live below the application root, the
// shipped drawings stay untouched below the resource root.
namespace tessera {

enum class CalibratedIcon { CUP, BOOKMARK, RELIC_GOODS };

struct CalibratedIconInfo {
    const char* shipped_file;     // resource path of the shipped drawing
    const char* calibrated_file;  // user data path of the player's cut
    const char* display_name;     // what the player reads
    // Size of the shipped drawing at the reference scale (a 92-pixel cursor,
    // the 1920 x 1080 layout); every cut has this size.
    cv::Size reference_size;
};

const CalibratedIconInfo& icon_info(CalibratedIcon icon);

// Where the picture a run matches against comes from.
struct IconSource {
    std::string path;  // absolute
    bool calibrated = false;
};

// Absolute path of the player's cut; creates nothing.
std::string calibrated_icon_path(CalibratedIcon icon);
bool has_calibrated_icon(CalibratedIcon icon);

// The player's cut when there is one that can be read, else the shipped
// drawing at `shipped_relative` (a resource path). A cut that exists but
// cannot be read is reported on the console and passed over.
IconSource choose_icon_source(CalibratedIcon icon, const std::string& shipped_relative);

// The run's log line (message, level) saying which picture it uses;
// `loaded` tells whether that picture could be read at all.
std::pair<std::string, platform::LogLevel> icon_source_log(CalibratedIcon icon,
                                                           const IconSource& source, bool loaded);

// Writes `image` (8-bit BGR) as the player's cut, atomically.
Result<void> save_calibrated_icon(CalibratedIcon icon, const cv::Mat& image);

// Removes the player's cuts of `icons`; those that are not there are no
// error.
Result<void> remove_calibrated_icons(const std::vector<CalibratedIcon>& icons);

// The file names atomic writes of the cuts use, for the clean-up of their
// leftovers.
std::vector<std::string> calibrated_icon_file_names();

}  // namespace tessera
