#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cmath>
#include <cstdlib>

// The screen positions the bot reads and clicks, in the 1920 x 1080 reference
// layout. This is the simulator's own copy: the bot keeps another, so a wrong
// value on either side breaks the end-to-end tests instead of cancelling out.
namespace tessera::sim {

struct RefRegion {  // x2, y2 exclusive
    int x1, y1, x2, y2;
};

inline constexpr int BASE_WIDTH = 1920;
inline constexpr int BASE_HEIGHT = 1080;

// Relic ritual screen and its filter dialog.
inline constexpr RefRegion RITUAL_REGION{130, 30, 280, 90};
inline constexpr RefRegion SELL_REGION{580, 130, 640, 160};
inline constexpr RefRegion FILTER_TITLE_REGION{180, 55, 240, 99};
inline constexpr RefRegion COUNT_REGION{1620, 730, 1675, 760};
inline constexpr RefRegion NORMAL_CHECKBOX{70, 865, 95, 890};
inline constexpr RefRegion DEEPNIGHT_CHECKBOX{70, 915, 95, 940};
inline constexpr QPoint FIRST_RELIC_POS{975, 255};
inline constexpr int LINE_ROI_X_START = 1107;
inline constexpr int LINE_ROI_X_END = 1700;
inline constexpr std::array<std::array<int, 2>, 6> LINE_ROI_COORDS{
    {{810, 833}, {833, 858}, {870, 893}, {893, 917}, {930, 954}, {954, 978}}};

// Relic grid: the detector searches for the cursor in a window starting at
// 46 % x 19 % of the frame and spanning 50 % x 49 %; the grid stays inside it.
inline constexpr int GRID_COLUMNS = 8;
inline constexpr int GRID_ROWS = 5;
inline constexpr int GRID_PITCH = 100;
inline constexpr int TILE_SIZE = 84;
inline constexpr int CURSOR_SIZE = 92;
inline constexpr int CURSOR_LINE = 3;
inline constexpr int MARK_SIZE = 92;          // frame of a relic marked for sale
inline constexpr int MARK_RAISE = 3;          // above the cursor's place, in reference pixels

// Merchant.
inline constexpr RefRegion MERCHANT_NAME_REGION{135, 40, 330, 80};
inline constexpr QPoint MERCHANT_MENU_COORD{170, 590};
inline constexpr RefRegion CURRENCY_REGION{480, 100, 595, 135};
inline constexpr RefRegion RELIC_ICON_REGION{90, 840, 190, 940};
// new normal, old normal, new deepnight, old deepnight: one row, 115 px apart.
inline constexpr std::array<QPoint, 4> RELIC_PURCHASE_COORDS{
    {{145, 890}, {260, 890}, {375, 890}, {490, 890}}};
inline constexpr int GOODS_ROW_Y = 890;  // the selected goods row is shown here
inline constexpr int GOODS_PITCH = 115;
inline constexpr int GOODS_TILE = 100;
inline constexpr int GOODS_VISIBLE_ROWS = 6;
inline constexpr int SHOP_LINE_ROI_X_START = 666;
inline constexpr int SHOP_LINE_ROI_X_END = 1300;
inline constexpr std::array<std::array<int, 2>, 6> SHOP_LINE_ROI_COORDS{
    {{612, 634}, {634, 658}, {676, 700}, {700, 722}, {740, 764}, {764, 786}}};

// Title screen and world: a version text here on the title, a number in game.
inline constexpr RefRegion GAME_DETECT_REGION{1780, 1000, 1870, 1025};

// Where the game draws in a client area: all of it when it is 16:9 give or
// take a pixel, else the largest centred 16:9 rectangle, black around it.
inline QRect picture_rect(QSize client) {
    const long long w = client.width();
    const long long h = client.height();
    if (std::llabs(9 * w - 16 * h) <= 32)
        return QRect(QPoint(0, 0), client);
    if (9 * w > 16 * h) {
        const int width = int((16 * h + 4) / 9);
        return QRect(int((w - width) / 2), 0, width, int(h));
    }
    const int height = int((9 * w + 8) / 16);
    return QRect(0, int((h - height) / 2), int(w), height);
}

// Per-axis scaling to the game's picture, truncating toward zero like the bot.
class Scaler {
  public:
    explicit Scaler(QSize client)
        : client_(client),
          sx_(client.width() / double(BASE_WIDTH)),
          sy_(client.height() / double(BASE_HEIGHT)) {}

    double sx() const { return sx_; }
    double sy() const { return sy_; }
    QSize client() const { return client_; }

    int x(double ref) const { return int(ref * sx_); }
    int y(double ref) const { return int(ref * sy_); }
    QPoint point(QPoint ref) const { return {x(ref.x()), y(ref.y())}; }
    QRect rect(const RefRegion& r) const {
        return QRect(QPoint(x(r.x1), y(r.y1)), QPoint(x(r.x2) - 1, y(r.y2) - 1));
    }
    QRect rect(double x1, double y1, double w, double h) const {
        return rect(RefRegion{int(x1), int(y1), int(x1 + w), int(y1 + h)});
    }
    // Client pixels back to reference pixels, for pointer positions.
    QPointF to_ref(QPointF client) const { return {client.x() / sx_, client.y() / sy_}; }

  private:
    QSize client_;
    double sx_, sy_;
};

inline bool contains(const RefRegion& r, QPointF p) {
    return p.x() >= r.x1 && p.x() < r.x2 && p.y() >= r.y1 && p.y() < r.y2;
}

inline RefRegion around(QPoint centre, int width, int height) {
    return {centre.x() - width / 2, centre.y() - height / 2, centre.x() - width / 2 + width,
            centre.y() - height / 2 + height};
}

}  // namespace tessera::sim
