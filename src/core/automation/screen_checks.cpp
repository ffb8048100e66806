#include "core/automation/screen_checks.h"

#include <opencv2/imgproc.hpp>

#include "core/automation/screen_layout.h"
#include "core/ocr_engine/ocr_engine.h"
#include "core/ocr_engine/utf8_text.h"
#include "core/utils/console.h"

namespace tessera {
namespace {

bool contains(const std::optional<std::string>& text, const char* word) {
    return text && text->find(word) != std::string::npos;
}

ScreenReading read_for_word(const Frame& frame, const Region& region,
                            const ScreenTextReader& reader, const char* word) {
    ScreenReading reading = read_region(frame, region, reader);
    reading.passed = contains(reading.text, word);
    return reading;
}

std::string size_text(const cv::Mat& image) {
    return std::to_string(image.cols) + "x" + std::to_string(image.rows);
}

}  // namespace

std::optional<std::string> raw_text(const RawResult& result) {
    if (!result.success)
        return std::nullopt;
    std::string text;
    for (const std::string& entry : result.entries)
        text += entry;
    return text;
}

ScreenTextReader ocr_text_reader(OCREngine* engine) {
    if (!engine)
        return {};
    return [engine](const cv::Mat& image) { return raw_text(engine->recognize_raw(image)); };
}

ScreenReading read_region(const Frame& frame, const Region& region,
                          const ScreenTextReader& reader) {
    ScreenReading reading{region, frame.region(region), std::nullopt, false};
    if (reader)
        reading.text = reader(reading.image);
    reading.passed = reading.text.has_value();
    return reading;
}

// "遗物仪式" contains "遗物", so the shorter word alone decides.
ScreenReading read_ritual_title(const Frame& frame, const ScreenTextReader& reader) {
    return read_for_word(frame, layout::RITUAL_REGION, reader, "遗物");
}

ScreenReading read_sell_tab(const Frame& frame, const ScreenTextReader& reader) {
    return read_for_word(frame, layout::SELL_REGION, reader, "卖出");
}

ScreenReading read_filter_title(const Frame& frame, const ScreenTextReader& reader) {
    return read_for_word(frame, layout::FILTER_TITLE_REGION, reader, "筛选");
}

ScreenReading read_relic_count(const Frame& frame, const ScreenTextReader& reader) {
    return read_region(frame, layout::COUNT_REGION, reader);
}

FilterCheckboxes read_filter_checkboxes(const Frame& frame) {
    FilterCheckboxes boxes;
    boxes.normal_image = frame.region(layout::NORMAL_CHECKBOX);
    boxes.deepnight_image = frame.region(layout::DEEPNIGHT_CHECKBOX);
    boxes.normal = read_checkbox(boxes.normal_image);
    boxes.deepnight = read_checkbox(boxes.deepnight_image);
    return boxes;
}

std::vector<cv::Mat> relic_affix_lines(const std::optional<Frame>& frame) {
    return line_crops(frame, layout::LINE_ROI_X_START, layout::LINE_ROI_X_END,
                      layout::LINE_ROI_COORDS);
}

std::vector<cv::Mat> relic_affix_lines_in(const cv::Mat& affix_area, const ReferenceScale& scale) {
    return line_crops_in(affix_area, layout::AFFIX_AREA, scale, layout::LINE_ROI_X_START,
                         layout::LINE_ROI_X_END, layout::LINE_ROI_COORDS);
}

// "小壶商人巴萨" is the merchant's full name; "商人" alone is enough.
ScreenReading read_merchant_title(const Frame& frame, const ScreenTextReader& reader) {
    return read_for_word(frame, layout::MERCHANT_NAME_REGION, reader, "商人");
}

ScreenReading read_currency(const Frame& frame, const ScreenTextReader& reader) {
    ScreenReading reading = read_region(frame, layout::CURRENCY_REGION, reader);
    reading.passed = reading.text && !reading.text->empty();
    return reading;
}

ScreenReading read_purchase_refusal(const Frame& frame, const ScreenTextReader& reader) {
    return read_for_word(frame, layout::PURCHASE_MESSAGE_REGION, reader, "暗痕不足");
}

ScreenReading read_purchase_dialog(const Frame& frame, const ScreenTextReader& reader) {
    ScreenReading reading = read_region(frame, layout::PURCHASE_HINT_REGION, reader);
    reading.passed = contains(reading.text, "确认") || contains(reading.text, "取消");
    return reading;
}

ScreenReading read_purchase_animation(const Frame& frame, const ScreenTextReader& reader) {
    return read_for_word(frame, layout::PURCHASE_MESSAGE_REGION, reader, "跳过");
}

IconMatch match_relic_goods(const Frame& frame, const cv::Mat& template_gray) {
    IconMatch match;
    match.region = frame.region(layout::RELIC_ICON_REGION);
    if (template_gray.empty() || match.region.empty()) {
        console_line("[模板匹配] 模板或区域为空");
        return match;
    }
    const double sx = frame.scale.x;
    const double sy = frame.scale.y;
    cv::resize(template_gray, match.scaled_template, cv::Size(), sx, sy, cv::INTER_LINEAR);
    console_line("[模板匹配] 模板原始尺寸: " + size_text(template_gray) + ", 缩放后: " +
                 size_text(match.scaled_template) + ", 区域尺寸: " + size_text(match.region) +
                 ", 缩放因子: (" + fixed(sx, 4) + ", " + fixed(sy, 4) + ")");
    // The region's edges are truncated and the template's size is rounded,
    // so at some sizes (1280 x 720) the template comes out one pixel larger
    // than the region it was cut to fit; it is trimmed to the region then.
    const int over_x = match.scaled_template.cols - match.region.cols;
    const int over_y = match.scaled_template.rows - match.region.rows;
    if (over_x > 1 || over_y > 1) {
        console_line("[模板匹配] 模板尺寸大于区域，跳过");
        return match;
    }
    if (over_x > 0 || over_y > 0) {
        cv::resize(template_gray, match.scaled_template,
                   cv::Size(std::min(match.scaled_template.cols, match.region.cols),
                            std::min(match.scaled_template.rows, match.region.rows)),
                   0, 0, cv::INTER_LINEAR);
    }
    cv::Mat gray;
    if (match.region.channels() == 3)
        cv::cvtColor(match.region, gray, cv::COLOR_BGR2GRAY);
    else
        gray = match.region;
    cv::Mat result;
    cv::matchTemplate(gray, match.scaled_template, result, cv::TM_CCOEFF_NORMED);
    cv::minMaxLoc(result, nullptr, &match.score);
    console_line("[模板匹配] 匹配度: " + fixed(match.score, 4) + ", 阈值: 0.7");
    match.passed = match.score >= TEMPLATE_MATCH_THRESHOLD;
    return match;
}

std::vector<cv::Mat> shop_affix_lines(const std::optional<Frame>& frame) {
    return line_crops(frame, layout::SHOP_LINE_ROI_X_START, layout::SHOP_LINE_ROI_X_END,
                      layout::SHOP_LINE_ROI_COORDS);
}

std::vector<cv::Mat> shop_affix_lines_in(const cv::Mat& affix_area, const ReferenceScale& scale) {
    return line_crops_in(affix_area, layout::SHOP_AFFIX_AREA, scale, layout::SHOP_LINE_ROI_X_START,
                         layout::SHOP_LINE_ROI_X_END, layout::SHOP_LINE_ROI_COORDS);
}

ScreenReading read_world_corner(const Frame& frame, const ScreenTextReader& reader) {
    ScreenReading reading = read_region(frame, layout::GAME_DETECT_REGION, reader);
    reading.passed = reading.text && shows_game_world(*reading.text);
    return reading;
}

bool shows_game_world(const std::string& text) {
    bool digit = false;
    for (const char32_t c : utf8_to_u32(text)) {
        // The recogniser may give the version's stop in its full-width forms.
        if (c == U'.' || c == U'．' || c == U'。')
            return false;
        digit = digit || is_unicode_decimal_digit(c);
    }
    return digit;
}

}  // namespace tessera
