#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "core/automation/frame.h"
#include "core/automation/reference_layout.h"
#include "core/utils/result.h"

// Pictures of screen checks that failed, for the player to look at or send
// along with a report: the whole frame the check read, the region it read
// framed in red, and a caption with the check and the text it read. The
// folder below the user data folder keeps only the newest pictures.
namespace tessera {

class RunContext;

inline constexpr const char* FAILED_CHECKS_DIR = "data/failed_checks";
inline constexpr int FAILED_CHECK_PICTURES_KEPT = 100;

// `check_id` names the file ("merchant_20261215_231502_123.png"); `check`
// and `text_read` go into the caption. Gives the picture's path.
Result<std::string> save_failed_check_picture(const cv::Mat& frame, const Region& client_region,
                                              const std::string& check_id, const std::string& check,
                                              const std::string& text_read);

// A screen check failed on the reference `region` of `frame` (absent when
// the look itself failed): saves the picture of the whole frame and says so
// on the run's log, naming the file.
void report_failed_check(RunContext& run, const std::optional<Frame>& frame, const Region& region,
                         const std::string& check_id, const std::string& check,
                         const std::string& text_read);

// The frame with the region framed and the caption band below it. The
// caption is drawn only where fonts are at hand (a Qt GUI application runs);
// otherwise the band stays empty and the log line carries the text.
cv::Mat draw_failed_check(const cv::Mat& frame, const Region& client_region,
                          const std::string& caption);

}  // namespace tessera
