#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "core/automation/screen_checks.h"
#include "core/icons/calibrated_icons.h"
#include "core/shop_automation/shop_tools.h"

namespace tessera {

// The merchant's screens as a shop run needs them: open, scrolled to the
// relic goods, and the currency they cost.
class MerchantSteps {
  public:
    virtual ~MerchantSteps() = default;
    // True once the merchant's screen shows, opened from the world if need be.
    virtual bool enter() = 0;
    // True once the relic goods are in view.
    virtual bool find_goods() = 0;
    // The currency shown; absent when it cannot be read.
    virtual std::optional<long long> read_currency() = 0;
};

// The real merchant, read from the game's screen. One per run: it pictures
// an unreadable currency once a run.
class MerchantScreen : public MerchantSteps {
  public:
    static constexpr int FIND_GOODS_ATTEMPTS = 20;
    static constexpr const char* TEMPLATE_FILE = "data/template_relic.jpg";

    // Reads the relic goods' icon, the player's calibrated one where there
    // is one, and logs which.
    explicit MerchantScreen(const ShopTools& tools);

    bool enter() override;
    bool find_goods() override;
    std::optional<long long> read_currency() override;

  private:
    // The merchant's title on the screen as it is now.
    std::pair<std::optional<Frame>, ScreenReading> _look_for_title();
    void _picture_unread_currency(const std::optional<Frame>& frame, const ScreenReading& currency);
    void _save_match_debug_images(const IconMatch& match) const;

    ShopTools tools_;
    ScreenTextReader text_;
    cv::Mat goods_icon_gray_;
    bool currency_pictured_ = false;
};

}  // namespace tessera
