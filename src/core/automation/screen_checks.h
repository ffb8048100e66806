#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/automation/checkbox_reader.h"
#include "core/automation/frame.h"

// What the game's screens show, read from one frame: every check the runs
// make of a screen is a function here, of the frame it looks at. Where the
// regions lie is screen_layout.h.
namespace tessera {

class OCREngine;
struct RawResult;

// Reads the text of a small screen region: the joined text when the OCR
// engine succeeded, absent otherwise.
using ScreenTextReader = std::function<std::optional<std::string>(const cv::Mat&)>;

// The engine's raw recognition as a reader; empty for a null engine.
ScreenTextReader ocr_text_reader(OCREngine* engine);
// The joined text of a raw recognition; absent when it failed.
std::optional<std::string> raw_text(const RawResult& result);

// What a check read in its region of a frame, and its verdict. A check that
// failed shows this on its picture (failed_check_picture.h).
struct ScreenReading {
    Region region;                    // in the reference layout
    cv::Mat image;                    // the region's pixels
    std::optional<std::string> text;  // absent when nothing could be read
    bool passed = false;
    std::string text_read() const { return text.value_or(""); }
};

// `check` of a look that may have failed: a failed look reads nothing of
// `region`.
template <typename Check>
ScreenReading check_look(const std::optional<Frame>& frame, Check check, const Region& region,
                         const ScreenTextReader& reader) {
    return frame ? check(*frame, reader)
                 : ScreenReading{region, black_image(), std::nullopt, false};
}

// The text of any reference region; passed when something was read.
ScreenReading read_region(const Frame& frame, const Region& region, const ScreenTextReader& reader);

// Relic ritual screen: its title, the sell tab, the filter dialog's title
// and the relic count shown after filtering (parse_relic_count reads it).
ScreenReading read_ritual_title(const Frame& frame, const ScreenTextReader& reader);
ScreenReading read_sell_tab(const Frame& frame, const ScreenTextReader& reader);
ScreenReading read_filter_title(const Frame& frame, const ScreenTextReader& reader);
ScreenReading read_relic_count(const Frame& frame, const ScreenTextReader& reader);

// The filter dialog's two kind checkboxes, drawn together.
struct FilterCheckboxes {
    cv::Mat normal_image;
    cv::Mat deepnight_image;
    CheckboxReading normal;
    CheckboxReading deepnight;
};
FilterCheckboxes read_filter_checkboxes(const Frame& frame);

// The selected relic's six affix lines, top to bottom; black images for a
// failed look.
std::vector<cv::Mat> relic_affix_lines(const std::optional<Frame>& frame);
// The same lines from a glance at layout::AFFIX_AREA alone.
std::vector<cv::Mat> relic_affix_lines_in(const cv::Mat& affix_area, const ReferenceScale& scale);

// Merchant: its name over the goods, the currency, the relic goods' icon and
// the purchase dialog ("暗痕不足" on its message line, its key hints).
ScreenReading read_merchant_title(const Frame& frame, const ScreenTextReader& reader);
ScreenReading read_currency(const Frame& frame, const ScreenTextReader& reader);
ScreenReading read_purchase_refusal(const Frame& frame, const ScreenTextReader& reader);
ScreenReading read_purchase_dialog(const Frame& frame, const ScreenTextReader& reader);
// The purchase animation over the bought relics, which "f" skips.
ScreenReading read_purchase_animation(const Frame& frame, const ScreenTextReader& reader);

// How well the relic goods' icon (grey, at the reference scale) matches the
// icon region of the frame; passed at TEMPLATE_MATCH_THRESHOLD or above.
struct IconMatch {
    cv::Mat region;           // the icon region's pixels
    cv::Mat scaled_template;  // the icon at the frame's scale
    double score = 0.0;
    bool passed = false;
};
inline constexpr double TEMPLATE_MATCH_THRESHOLD = 0.7;
IconMatch match_relic_goods(const Frame& frame, const cv::Mat& template_gray);

// A bought relic's six affix lines in the merchant's dialog.
std::vector<cv::Mat> shop_affix_lines(const std::optional<Frame>& frame);
// The same lines from a glance at layout::SHOP_AFFIX_AREA alone.
std::vector<cv::Mat> shop_affix_lines_in(const cv::Mat& affix_area, const ReferenceScale& scale);

// After a load: the corner where the title shows its version ("1.02") shows
// a plain number once the world is there.
ScreenReading read_world_corner(const Frame& frame, const ScreenTextReader& reader);
// True when the text read in that corner shows the game entered: at least one
// digit and no full stop.
bool shows_game_world(const std::string& text);

}  // namespace tessera
