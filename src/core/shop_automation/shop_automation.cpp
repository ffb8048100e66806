#include "core/shop_automation/shop_automation.h"

#include <algorithm>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/ocr_engine/ocr_engine.h"
#include "core/shop_automation/shop_rules.h"
#include "core/utils/console.h"
#include "core/utils/image_file.h"

namespace tessera {
namespace {

std::string size_text(const cv::Mat& image) {
    return std::to_string(image.cols) + "x" + std::to_string(image.rows);
}

bool names_merchant(const RawResult& read) {
    if (!read.success || read.entries.empty())
        return false;
    const std::string& text = read.entries.front();
    return text.find("小壶商人巴萨") != std::string::npos || text.find("商人") != std::string::npos;
}

}  // namespace

const std::map<std::pair<std::string, std::string>, Point> ShopAutomation::RELIC_PURCHASE_COORDS = {
    {{"new", RELIC_MODE_NORMAL}, layout::NEW_NORMAL_GOODS},
    {{"old", RELIC_MODE_NORMAL}, layout::OLD_NORMAL_GOODS},
    {{"new", RELIC_MODE_DEEPNIGHT}, layout::NEW_DEEPNIGHT_GOODS},
    {{"old", RELIC_MODE_DEEPNIGHT}, layout::OLD_DEEPNIGHT_GOODS},
};

ShopAutomation::ShopAutomation(PresetManager& preset_manager, OCREngine* ocr_engine,
                               Settings settings_record, platform::Desktop& desktop)
    : settings(std::move(settings_record)),
      preset_manager_(preset_manager),
      ocr_engine_(ocr_engine),
      run_(desktop, ocr_engine, is_running),
      repo_filter_(run_),
      // The bought relic's affixes and title change with each relic shown.
      settled_(repo_filter_, run_, {layout::SHOP_AFFIX_AREA, layout::BOUGHT_RELIC_TITLE_REGION}) {
    _load_relic_template();
}

void ShopAutomation::_load_relic_template() {
    template_source_ = choose_icon_source(CalibratedIcon::RELIC_GOODS, TEMPLATE_FILE);
    relic_template = read_image_file(template_source_.path, cv::IMREAD_COLOR);
    relic_template_gray.release();
    if (relic_template.empty()) {
        console_line("[警告] 遗物模板图片不存在: " + template_source_.path);
        return;
    }
    cv::cvtColor(relic_template, relic_template_gray, cv::COLOR_BGR2GRAY);
}

void ShopAutomation::_use_relic_template() {
    _load_relic_template();
    const auto [message, level] =
        icon_source_log(CalibratedIcon::RELIC_GOODS, template_source_, has_template());
    _log(message, level);
}

Point ShopAutomation::_get_window_offset() {
    const auto rect = repo_filter_._get_client_rect_screen_coords();
    return rect ? Point{rect->left, rect->top} : Point{0, 0};
}

platform::ScreenPoint ShopAutomation::_screen_point(const Point& reference) {
    const Point scaled = repo_filter_._scale_point(reference);
    const Point offset = _get_window_offset();
    return {offset.x + scaled.x, offset.y + scaled.y};
}

// No mouse button is used in the shop: the pointer picks, "f" presses.
void ShopAutomation::_click_scaled_coord(const Point& reference) {
    const platform::ScreenPoint point = _screen_point(reference);
    run_.move_pointer(point.x, point.y);
    run_.wait(0.1);
    _press("f");
}

KeySend ShopAutomation::_press(const std::string& key) {
    const KeySend sent = run_.press_key(key);
    if (sent != KeySend::NOT_SENT)
        settled_.key_sent();
    return sent;
}

RawResult ShopAutomation::_recognize_raw(const cv::Mat& image) {
    return ocr_engine_ ? ocr_engine_->recognize_raw(image) : RawResult{};
}

bool ShopAutomation::_merchant_title_shown(std::string& text_read) {
    const cv::Mat title = repo_filter_._capture_region(MERCHANT_NAME_REGION);
    const RawResult read = _recognize_raw(title);
    text_read = read.success && !read.entries.empty() ? read.entries.front() : "";
    return names_merchant(read);
}

bool ShopAutomation::_enter_merchant_interface() {
    if (!repo_filter_._capture_game_window()) {
        _log("无法捕获游戏窗口", "ERROR");
        return false;
    }
    std::string title;
    if (_merchant_title_shown(title)) {
        _log("已在商人界面");
        return true;
    }
    _log("不在商人界面，尝试进入...");
    _press("m");
    if (!run_.wait(0.5))
        return false;
    _click_scaled_coord(MERCHANT_MENU_COORD);
    // A stop is a stop, not a screen that failed to open.
    if (!run_.wait(1.0))
        return false;
    if (_merchant_title_shown(title)) {
        _log("已进入商人界面");
        return true;
    }
    repo_filter_._report_failed_check("merchant", "商人界面", title);
    _log("无法进入商人界面", "ERROR");
    return false;
}

long long ShopAutomation::_detect_currency() {
    const cv::Mat region = repo_filter_._capture_region(CURRENCY_REGION);
    const RawResult read = _recognize_raw(region);
    if (!read.success || read.entries.empty() || read.entries.front().empty()) {
        _report_unread_currency("");
        _log("暗痕识别失败", "WARNING");
        return -1;
    }
    const long long currency = read_currency_text(
        read.entries.front(),
        [this](const std::string& message, const std::string& level) { _log(message, level); });
    if (currency < 0)
        _report_unread_currency(read.entries.front());
    return currency;
}

// An unreadable currency does not end the run and may recur at every pass;
// one picture a run shows it without crowding out the others.
void ShopAutomation::_report_unread_currency(const std::string& text_read) {
    if (currency_pictured_)
        return;
    currency_pictured_ = true;
    repo_filter_._report_failed_check("currency", "暗痕", text_read);
}

// The list opens at its top and is only ever scrolled up, which wraps round
// to the relic goods at the bottom.
bool ShopAutomation::_find_relic() {
    for (int attempt = 1; attempt <= FIND_RELIC_ATTEMPTS; ++attempt) {
        if (!is_running.load())
            return false;
        if (_press("up") == KeySend::NOT_SENT || !run_.wait(0.2))
            return false;
        if (_match_relic_template(repo_filter_._capture_region(RELIC_ICON_REGION))) {
            _log("找到遗物（滚动" + std::to_string(attempt) + "次）");
            return true;
        }
    }
    repo_filter_._report_failed_check("relic_goods", "遗物商品", "");
    _log("未找到遗物", "WARNING");
    return false;
}

bool ShopAutomation::_match_relic_template(const cv::Mat& image) const {
    if (relic_template_gray.empty() || image.empty()) {
        console_line("[模板匹配] 模板或区域为空");
        return false;
    }
    const double sx = repo_filter_.scale_x();
    const double sy = repo_filter_.scale_y();
    cv::Mat scaled;
    cv::resize(relic_template_gray, scaled, cv::Size(), sx, sy, cv::INTER_LINEAR);
    console_line("[模板匹配] 模板原始尺寸: " + size_text(relic_template_gray) +
                 ", 缩放后: " + size_text(scaled) + ", 区域尺寸: " + size_text(image) +
                 ", 缩放因子: (" + fixed(sx, 4) + ", " + fixed(sy, 4) + ")");
    // The region's edges are truncated and the template's size is rounded,
    // so at some sizes (1280 x 720) the template comes out one pixel larger
    // than the region it was cut to fit; it is trimmed to the region then.
    const int over_x = scaled.cols - image.cols;
    const int over_y = scaled.rows - image.rows;
    if (over_x > 1 || over_y > 1) {
        console_line("[模板匹配] 模板尺寸大于区域，跳过");
        return false;
    }
    if (over_x > 0 || over_y > 0) {
        cv::resize(relic_template_gray, scaled,
                   cv::Size(std::min(scaled.cols, image.cols), std::min(scaled.rows, image.rows)),
                   0, 0, cv::INTER_LINEAR);
    }
    cv::Mat gray;
    if (image.channels() == 3)
        cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    else
        gray = image;
    cv::Mat result;
    cv::matchTemplate(gray, scaled, result, cv::TM_CCOEFF_NORMED);
    double maximum = 0.0;
    cv::minMaxLoc(result, nullptr, &maximum);
    console_line("[模板匹配] 匹配度: " + fixed(maximum, 4) + ", 阈值: 0.7");
    if (settings.ocr_debug) {
        const auto save = [](const std::string& path, const cv::Mat& picture) {
            if (const std::string error = write_image_file(path, picture); !error.empty())
                console_line("[警告] 保存调试图像失败: " + path + " (" + error + ")");
        };
        save("debug_shop_region.png", image);
        save("debug_shop_template_scaled.png", scaled);
    }
    return maximum >= TEMPLATE_MATCH_THRESHOLD;
}

bool ShopAutomation::_execute_first_purchase(const std::string& mode, const std::string& version) {
    const auto it = RELIC_PURCHASE_COORDS.find({version, mode});
    if (it == RELIC_PURCHASE_COORDS.end()) {
        _log("未找到购买坐标: version=" + version + ", mode=" + mode, "ERROR");
        return false;
    }
    settled_.mark_before();
    const platform::ScreenPoint point = _screen_point(it->second);
    run_.move_pointer(point.x, point.y);
    run_.wait(0.1);
    return _buy_ten();
}

// The pointer stays on the goods the first purchase picked.
bool ShopAutomation::_execute_subsequent_purchase() {
    settled_.mark_before();
    return _buy_ten();
}

// "f" buys, "f2" asks for ten, "f" confirms and "f" skips the animation.
// Whether the game took it is for the screen to say (_confirm_purchase).
bool ShopAutomation::_buy_ten() {
    if (_press("f") == KeySend::NOT_SENT)
        return false;
    run_.wait(0.3);
    for (const char* key : {"f2", "f", "f"}) {
        if (_press(key) == KeySend::NOT_SENT)
            return false;
    }
    return true;
}

std::vector<cv::Mat> ShopAutomation::_capture_shop_line_rois() {
    return _shop_line_rois_of(repo_filter_._capture_game_window());
}

std::vector<cv::Mat> ShopAutomation::_shop_line_rois_of(const std::optional<cv::Mat>& frame) const {
    std::vector<cv::Mat> lines;
    for (const LineSpan& span : SHOP_LINE_ROI_COORDS) {
        lines.push_back(repo_filter_.region_of(
            frame, {SHOP_LINE_ROI_X_START, span.y_start, SHOP_LINE_ROI_X_END, span.y_end}));
    }
    return lines;
}

}  // namespace tessera
