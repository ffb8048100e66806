#include "core/shop_automation/merchant_screen.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/automation/failed_check_picture.h"
#include "core/shop_automation/shop_rules.h"
#include "core/utils/console.h"
#include "core/utils/image_file.h"

namespace tessera {

MerchantScreen::MerchantScreen(const ShopTools& tools)
    : tools_(tools), text_(tools.reader.text_reader()) {
    const IconSource source = choose_icon_source(CalibratedIcon::RELIC_GOODS, TEMPLATE_FILE);
    const cv::Mat icon = read_image_file(source.path, cv::IMREAD_COLOR);
    if (!icon.empty())
        cv::cvtColor(icon, goods_icon_gray_, cv::COLOR_BGR2GRAY);
    const auto [message, level] =
        icon_source_log(CalibratedIcon::RELIC_GOODS, source, !icon.empty());
    tools_.log(message, level);
}

std::pair<std::optional<Frame>, ScreenReading> MerchantScreen::_look_for_title() {
    std::optional<Frame> frame = tools_.session.look();
    ScreenReading title =
        check_look(frame, read_merchant_title, layout::MERCHANT_NAME_REGION, text_);
    return {std::move(frame), std::move(title)};
}

bool MerchantScreen::enter() {
    const auto [first_frame, first_title] = _look_for_title();
    if (!first_frame) {
        tools_.log("无法捕获游戏窗口", LogLevel::Error);
        return false;
    }
    if (first_title.passed) {
        tools_.log("已在商人界面");
        return true;
    }
    tools_.log("不在商人界面，尝试进入...");
    tools_.settled.press("m");
    if (!tools_.run.wait(0.5))
        return false;
    // No mouse button is used in the shop: the pointer picks, "f" presses.
    if (tools_.session.move_pointer(layout::MERCHANT_MENU_COORD)) {
        tools_.run.wait(0.1);
        tools_.settled.press("f");
    }
    // A stop is a stop, not a screen that failed to open.
    if (!tools_.run.wait(1.0))
        return false;
    const auto [frame, title] = _look_for_title();
    if (title.passed) {
        tools_.log("已进入商人界面");
        return true;
    }
    report_failed_check(tools_.run, frame, title.region, "merchant", "商人界面", title.text_read());
    tools_.log("无法进入商人界面", LogLevel::Error);
    return false;
}

std::optional<long long> MerchantScreen::read_currency() {
    const std::optional<Frame> frame = tools_.session.look();
    const ScreenReading currency =
        check_look(frame, tessera::read_currency, layout::CURRENCY_REGION, text_);
    if (!currency.passed) {
        _picture_unread_currency(frame, currency);
        tools_.log("暗痕识别失败", LogLevel::Warning);
        return std::nullopt;
    }
    const std::optional<long long> value = read_currency_text(
        *currency.text,
        [this](const std::string& message, LogLevel level) { tools_.log(message, level); });
    if (!value)
        _picture_unread_currency(frame, currency);
    return value;
}

// An unreadable currency does not end the run and may recur at every pass;
// one picture a run shows it without crowding out the others.
void MerchantScreen::_picture_unread_currency(const std::optional<Frame>& frame,
                                              const ScreenReading& currency) {
    if (currency_pictured_)
        return;
    currency_pictured_ = true;
    report_failed_check(tools_.run, frame, currency.region, "currency", "暗痕",
                        currency.text_read());
}

// The list opens at its top and is only ever scrolled up, which wraps round
// to the relic goods at the bottom.
bool MerchantScreen::find_goods() {
    std::optional<Frame> frame;
    for (int attempt = 1; attempt <= FIND_GOODS_ATTEMPTS; ++attempt) {
        if (!tools_.run.is_running())
            return false;
        if (tools_.settled.press("up") == KeySend::NOT_SENT || !tools_.run.wait(0.2))
            return false;
        frame = tools_.session.look();
        if (!frame)
            continue;
        const IconMatch match = match_relic_goods(*frame, goods_icon_gray_);
        _save_match_debug_images(match);
        if (match.passed) {
            tools_.log("找到遗物（滚动" + std::to_string(attempt) + "次）");
            return true;
        }
    }
    report_failed_check(tools_.run, frame, layout::RELIC_ICON_REGION, "relic_goods", "遗物商品",
                        "");
    tools_.log("未找到遗物", LogLevel::Warning);
    return false;
}

void MerchantScreen::_save_match_debug_images(const IconMatch& match) const {
    if (!tools_.settings.ocr_debug || match.scaled_template.empty())
        return;
    const auto save = [](const std::string& path, const cv::Mat& picture) {
        if (const Result<void> written = write_image_file(path, picture); !written)
            console_line("[警告] 保存调试图像失败: " + path + " (" + written.error() + ")");
    };
    save("debug_shop_region.png", match.region);
    save("debug_shop_template_scaled.png", match.scaled_template);
}

}  // namespace tessera
