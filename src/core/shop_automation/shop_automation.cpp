#include "core/shop_automation/shop_automation.h"

#include <algorithm>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/automation/failed_check_picture.h"
#include "core/ocr_engine/ocr_engine.h"
#include "core/shop_automation/shop_rules.h"
#include "core/utils/console.h"
#include "core/utils/image_file.h"

namespace tessera {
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
      session_(run_),
      reader_([this](const cv::Mat& image) { return raw_text(_recognize_raw(image)); }),
      // The bought relic's affixes and title change with each relic shown.
      settled_(session_, run_, {layout::SHOP_AFFIX_AREA, layout::BOUGHT_RELIC_TITLE_REGION}) {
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

// No mouse button is used in the shop: the pointer picks, "f" presses.
KeySend ShopAutomation::_pick(const Point& reference) {
    if (!session_.move_pointer(reference))
        return KeySend::NOT_SENT;
    run_.wait(0.1);
    return settled_.press("f");
}

RawResult ShopAutomation::_recognize_raw(const cv::Mat& image) {
    return ocr_engine_ ? ocr_engine_->recognize_raw(image) : RawResult{};
}

std::pair<std::optional<Frame>, ScreenReading> ShopAutomation::_look_for_merchant() {
    std::optional<Frame> frame = session_.look();
    ScreenReading title = check_look(frame, read_merchant_title, MERCHANT_NAME_REGION, reader_);
    return {std::move(frame), std::move(title)};
}

bool ShopAutomation::_enter_merchant_interface() {
    const auto [first_frame, first_title] = _look_for_merchant();
    if (!first_frame) {
        _log("无法捕获游戏窗口", LogLevel::Error);
        return false;
    }
    if (first_title.passed) {
        _log("已在商人界面");
        return true;
    }
    _log("不在商人界面，尝试进入...");
    settled_.press("m");
    if (!run_.wait(0.5))
        return false;
    _pick(MERCHANT_MENU_COORD);
    // A stop is a stop, not a screen that failed to open.
    if (!run_.wait(1.0))
        return false;
    const auto [frame, title] = _look_for_merchant();
    if (title.passed) {
        _log("已进入商人界面");
        return true;
    }
    report_failed_check(run_, frame, title.region, "merchant", "商人界面", title.text_read());
    _log("无法进入商人界面", LogLevel::Error);
    return false;
}

long long ShopAutomation::_detect_currency() {
    const std::optional<Frame> frame = session_.look();
    const ScreenReading currency = check_look(frame, read_currency, CURRENCY_REGION, reader_);
    if (!currency.passed) {
        _report_unread_currency(frame, currency);
        _log("暗痕识别失败", LogLevel::Warning);
        return -1;
    }
    const long long value = read_currency_text(
        *currency.text,
        [this](const std::string& message, LogLevel level) { _log(message, level); });
    if (value < 0)
        _report_unread_currency(frame, currency);
    return value;
}

// An unreadable currency does not end the run and may recur at every pass;
// one picture a run shows it without crowding out the others.
void ShopAutomation::_report_unread_currency(const std::optional<Frame>& frame,
                                             const ScreenReading& currency) {
    if (currency_pictured_)
        return;
    currency_pictured_ = true;
    report_failed_check(run_, frame, currency.region, "currency", "暗痕", currency.text_read());
}

// The list opens at its top and is only ever scrolled up, which wraps round
// to the relic goods at the bottom.
bool ShopAutomation::_find_relic() {
    std::optional<Frame> frame;
    for (int attempt = 1; attempt <= FIND_RELIC_ATTEMPTS; ++attempt) {
        if (!is_running.load())
            return false;
        if (settled_.press("up") == KeySend::NOT_SENT || !run_.wait(0.2))
            return false;
        frame = session_.look();
        if (!frame)
            continue;
        const IconMatch match = match_relic_goods(*frame, relic_template_gray);
        _save_match_debug_images(match);
        if (match.passed) {
            _log("找到遗物（滚动" + std::to_string(attempt) + "次）");
            return true;
        }
    }
    report_failed_check(run_, frame, RELIC_ICON_REGION, "relic_goods", "遗物商品", "");
    _log("未找到遗物", LogLevel::Warning);
    return false;
}

void ShopAutomation::_save_match_debug_images(const IconMatch& match) const {
    if (!settings.ocr_debug || match.scaled_template.empty())
        return;
    const auto save = [](const std::string& path, const cv::Mat& picture) {
        if (const Result<void> written = write_image_file(path, picture); !written)
            console_line("[警告] 保存调试图像失败: " + path + " (" + written.error() + ")");
    };
    save("debug_shop_region.png", match.region);
    save("debug_shop_template_scaled.png", match.scaled_template);
}

bool ShopAutomation::_execute_first_purchase(const std::string& mode, const std::string& version) {
    const auto it = RELIC_PURCHASE_COORDS.find({version, mode});
    if (it == RELIC_PURCHASE_COORDS.end()) {
        _log("未找到购买坐标: version=" + version + ", mode=" + mode, LogLevel::Error);
        return false;
    }
    settled_.mark_before();
    if (!session_.move_pointer(it->second))
        return false;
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
    if (settled_.press("f") == KeySend::NOT_SENT)
        return false;
    run_.wait(0.3);
    for (const char* key : {"f2", "f", "f"}) {
        if (settled_.press(key) == KeySend::NOT_SENT)
            return false;
    }
    return true;
}

}  // namespace tessera
