#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "core/automation/frame.h"
#include "core/automation/screen_checks.h"
#include "core/icons/calibrated_icons.h"
#include "core/utils/result.h"

namespace tessera {

class RelicDetector;

// The result of a calibration: the icon at the reference scale (8-bit BGR of
// the icon's reference size), or what the player has to change before trying
// again.
using IconCut = Result<cv::Mat>;

// Mean difference from the tile's own background (grey levels) below which a
// corner holds no icon: the tile's fade and noise stay well under it, any
// drawn icon well over.
inline constexpr double MIN_ICON_CONTRAST = 12.0;

// Cuts the equipped (CUP) or favourite (BOOKMARK) icon of the relic under the
// cursor: the frame must show the relic ritual screen (read through `reader`),
// the detector must find its cursor there, the tile must be dark (free relics
// are bright and carry no icon) and the icon's corner must hold an icon. The
// corner zone the detector searches is scaled back to the reference cursor
// width and the icon-sized window with the most content is cut from it.
IconCut cut_tile_icon(const Frame& frame, CalibratedIcon icon,
                      const ScreenTextReader& reader, const RelicDetector& detector);

// Cuts the relic goods' icon out of the merchant's icon region at the
// reference scale; the frame must show the merchant's screen.
IconCut cut_merchant_icon(const Frame& frame, const ScreenTextReader& reader);

}  // namespace tessera
