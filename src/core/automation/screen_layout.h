#pragma once

#include <array>

#include "core/automation/reference_layout.h"

// Where everything the runs read or point at lies on the game's screens, in
// the 1920 x 1080 reference layout. The one place to look when the game moves
// something; the classes that use a position name it after these.
namespace tessera::layout {

inline constexpr int BASE_WIDTH = 1920;
inline constexpr int BASE_HEIGHT = 1080;

// Relic ritual screen.
inline constexpr Region RITUAL_REGION{130, 30, 280, 90};
inline constexpr Region SELL_REGION{580, 130, 640, 160};
inline constexpr Region FILTER_TITLE_REGION{180, 55, 240, 99};
inline constexpr Region COUNT_REGION{1620, 730, 1675, 760};
inline constexpr Region NORMAL_CHECKBOX{70, 865, 95, 890};
inline constexpr Region DEEPNIGHT_CHECKBOX{70, 915, 95, 940};
inline constexpr Point FIRST_RELIC_POS{975, 255};
// The selected relic's six affix lines: three slots of two lines each.
inline constexpr int LINE_ROI_X_START = 1107;
inline constexpr int LINE_ROI_X_END = 1700;
inline constexpr std::array<LineSpan, 6> LINE_ROI_COORDS{
    {{810, 833}, {833, 858}, {870, 893}, {893, 917}, {930, 954}, {954, 978}}};
// The selected relic's affix text, and the relic grid where the cursor moves.
inline constexpr Region AFFIX_AREA{1107, 800, 1700, 980};
inline constexpr Region GRID_AREA{883, 205, 1843, 734};

// Merchant.
inline constexpr Region MERCHANT_NAME_REGION{135, 40, 330, 80};
inline constexpr Point MERCHANT_MENU_COORD{170, 590};
inline constexpr Region CURRENCY_REGION{480, 100, 595, 135};
inline constexpr Region RELIC_ICON_REGION{90, 840, 190, 940};
// The goods' points, four in one row: new and old ordinary, new and old Deep
// of Night relics.
inline constexpr Point NEW_NORMAL_GOODS{145, 890};
inline constexpr Point OLD_NORMAL_GOODS{260, 890};
inline constexpr Point NEW_DEEPNIGHT_GOODS{375, 890};
inline constexpr Point OLD_DEEPNIGHT_GOODS{490, 890};
// The purchase dialog: the line that says when the currency does not
// suffice (where the purchase animation shows "[F] 跳过" as well), and the
// line of its key hints ("[F2] 10个 [F] 确认 [Q] 取消").
inline constexpr Region PURCHASE_MESSAGE_REGION{660, 570, 1260, 610};
inline constexpr Region PURCHASE_HINT_REGION{660, 630, 1260, 670};
// A bought relic's title line above its affixes ("遗物  3/10"): it changes
// with each relic even when two relics have the same affixes.
inline constexpr Region BOUGHT_RELIC_TITLE_REGION{666, 516, 1066, 552};
inline constexpr int SHOP_LINE_ROI_X_START = 666;
inline constexpr int SHOP_LINE_ROI_X_END = 1300;
inline constexpr std::array<LineSpan, 6> SHOP_LINE_ROI_COORDS{
    {{612, 634}, {634, 658}, {676, 700}, {700, 722}, {740, 764}, {764, 786}}};
inline constexpr Region SHOP_AFFIX_AREA{SHOP_LINE_ROI_X_START, 612, SHOP_LINE_ROI_X_END, 786};

// Title screen and world: near the bottom-right corner the title shows its
// version, the world a plain number.
inline constexpr Region GAME_DETECT_REGION{1780, 1000, 1870, 1025};

}  // namespace tessera::layout
