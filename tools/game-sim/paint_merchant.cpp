// The merchant's screens: goods list, purchase dialog, animation and the walk
// through the bought relics.
#include <QLocale>
#include <QPainterPath>

#include "paint.h"
#include "palette.h"

namespace tessera::sim {

namespace {

QString amount(long long value) {
    return QLocale(QLocale::English).toString(value);  // 12,345 like the game
}

const char* good_title(int good) {
    static const char* titles[] = {"遗物（新版）", "遗物（旧版）", "深层的遗物（新版）",
                                   "深层的遗物（旧版）"};
    return titles[good];
}

QImage tinted(const QImage& picture) {
    // The deep-night goods: the same stone, shifted towards violet.
    QImage out = picture.copy();
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QColor c = out.pixelColor(x, y);
            if (c.value() < 80)
                continue;  // keep the dark ground of the tile
            out.setPixelColor(
                x, y,
                QColor(std::min(255, c.blue() * 3 / 4 + c.red() / 2), c.green() * 2 / 3, c.blue()));
        }
    }
    return out;
}

}  // namespace

void FramePainter::merchant(const Game& game) {
    background(QColor(30, 24, 18), QColor(10, 8, 7));
    text(r(MERCHANT_NAME_REGION), "小壶商人巴萨", 30, TEXT, Qt::AlignCenter, QFont::DemiBold);
    p_.fillRect(r(100, 88, 1720, 2), QColor(90, 78, 60));
    text(r(400, 100, 75, 35), "暗痕", 22, TEXT_DIM, Qt::AlignRight | Qt::AlignVCenter);
    text(r(CURRENCY_REGION).adjusted(s_.x(6), 0, 0, 0), amount(game.currency()), 24, TEXT,
         Qt::AlignLeft | Qt::AlignVCenter);
    goods_list(game);

    // Description of the goods under the pointer.
    panel(r(620, 230, 700, 300), PANEL_BG, QColor(70, 60, 48));
    int row = 0, column = 0;
    if (game.goods_at(game.pointer_position(), row, column)) {
        const bool relic = row == game.merchant().relic_row;
        text(r(650, 250, 640, 44), relic ? good_title(column) : "杂货", 28, TEXT,
             Qt::AlignLeft | Qt::AlignVCenter);
        if (relic) {
            text(r(650, 310, 640, 36),
                 QString("单价 %1 暗痕").arg(amount(game.scenario().relic_price)), 22, TEXT_DIM,
                 Qt::AlignLeft | Qt::AlignVCenter);
            text(r(650, 360, 640, 36), "随机获得一个附带效果的遗物。", 22, TEXT_DIM,
                 Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    hints("[↑] 滚动   [F] 购买   [Q] 离开");

    switch (game.overlay()) {
        case Overlay::Purchase:
            purchase_dialog(game);
            break;
        case Overlay::Animation:
            p_.fillRect(QRect(QPoint(0, 0), s_.client()), QColor(0, 0, 0, 190));
            text(r(0, 480, 1920, 80), "获得遗物", 54, ICON_GOLD, Qt::AlignCenter, QFont::DemiBold);
            text(r(0, 570, 1920, 40), "[F] 跳过", 22, TEXT_DIM);
            break;
        case Overlay::Results:
        case Overlay::Summary:
            purchase_results(game);
            break;
        default:
            break;
    }
}

void FramePainter::goods_list(const Game& game) {
    const auto& m = game.merchant();
    panel(r(70, 240, 500, 720), PANEL_BG, QColor(70, 60, 48));
    for (int k = 0; k < GOODS_VISIBLE_ROWS; ++k) {
        const int row = ((m.selected_row - k) % m.rows + m.rows) % m.rows;
        const int y = GOODS_ROW_Y - k * GOODS_PITCH;
        if (k == 0) {
            p_.setPen(QPen(ICON_GOLD, std::max(1.0, 2 * s_.sy())));
            p_.drawRect(r(80, y - 57, 480, 114));
        }
        for (int c = 0; c < int(RELIC_PURCHASE_COORDS.size()); ++c) {
            const QPoint centre(RELIC_PURCHASE_COORDS[c].x(), y);
            const QRect tile = r(around(centre, GOODS_TILE, GOODS_TILE));
            p_.fillRect(tile, GOODS_ROW);
            goods_icon(r(around(centre, GOODS_ICON_SIZE, GOODS_ICON_SIZE)), row, c,
                       row == m.relic_row);
        }
    }
}

void FramePainter::goods_icon(const QRect& rect, int row, int column, bool relic_row) {
    if (relic_row) {
        static QImage deep = tinted(assets_.relic_goods);
        image(rect, column < 2 ? assets_.relic_goods : deep);
        return;
    }
    // Other goods: simple shapes that look nothing like the relic stone.
    const int kind = (row * 4 + column) % 5;
    const QRectF b = QRectF(rect).adjusted(rect.width() * 0.2, rect.height() * 0.15,
                                           -rect.width() * 0.2, -rect.height() * 0.15);
    p_.setPen(Qt::NoPen);
    switch (kind) {
        case 0:  // flask
            p_.setBrush(QColor(180, 50, 40));
            p_.drawEllipse(
                QRectF(b.left(), b.center().y() - b.height() * 0.1, b.width(), b.height() * 0.6));
            p_.setBrush(QColor(150, 140, 120));
            p_.drawRect(QRectF(b.center().x() - b.width() * 0.12, b.top(), b.width() * 0.24,
                               b.height() * 0.45));
            break;
        case 1:  // stone
            p_.setBrush(QColor(120, 120, 125));
            p_.drawEllipse(b);
            p_.setBrush(QColor(160, 160, 165));
            p_.drawEllipse(b.adjusted(b.width() * 0.2, b.height() * 0.15, -b.width() * 0.4,
                                      -b.height() * 0.5));
            break;
        case 2:  // key
            p_.setBrush(QColor(200, 170, 90));
            p_.drawEllipse(QRectF(b.left(), b.top(), b.width() * 0.5, b.width() * 0.5));
            p_.drawRect(QRectF(b.left() + b.width() * 0.2, b.top() + b.width() * 0.4,
                               b.width() * 0.12, b.height() * 0.6));
            break;
        case 3:  // pouch
            p_.setBrush(QColor(120, 84, 50));
            p_.drawRoundedRect(b.adjusted(0, b.height() * 0.25, 0, 0), 8, 8);
            p_.setBrush(QColor(90, 60, 36));
            p_.drawRect(QRectF(b.center().x() - b.width() * 0.2, b.top(), b.width() * 0.4,
                               b.height() * 0.3));
            break;
        default: {  // feather
            QPainterPath path;
            path.moveTo(b.bottomLeft());
            path.cubicTo(b.topLeft(), b.topRight(), b.topRight());
            path.cubicTo(b.bottomRight(), b.bottomLeft(), b.bottomLeft());
            p_.setBrush(QColor(200, 200, 190));
            p_.drawPath(path);
        }
    }
    p_.setBrush(Qt::NoBrush);
}

void FramePainter::purchase_dialog(const Game& game) {
    const auto& m = game.merchant();
    p_.fillRect(QRect(QPoint(0, 0), s_.client()), QColor(0, 0, 0, 140));
    panel(r(660, 380, 600, 320), QColor(24, 21, 18), QColor(150, 128, 90));
    text(r(660, 400, 600, 50), QString("购买 %1").arg(good_title(m.good)), 30, TEXT,
         Qt::AlignCenter, QFont::DemiBold);
    text(r(660, 470, 600, 40), QString("数量  %1").arg(m.quantity), 26, TEXT);
    text(r(660, 520, 600, 40),
         QString("合计  %1 暗痕").arg(amount(m.quantity * game.scenario().relic_price)), 24,
         TEXT_DIM);
    if (!game.message().empty()) {
        text(r(660, 570, 600, 40), QString::fromStdString(game.message()), 24, TEXT_NEGATIVE);
    }
    text(r(660, 630, 600, 40), "[F2] 10个   [F] 确认   [Q] 取消", 22, TEXT);
}

void FramePainter::purchase_results(const Game& game) {
    const auto& m = game.merchant();
    p_.fillRect(QRect(QPoint(0, 0), s_.client()), QColor(0, 0, 0, 150));
    panel(r(620, 500, 720, 340), QColor(24, 21, 18), QColor(150, 128, 90));
    if (game.overlay() == Overlay::Summary) {
        text(r(620, 600, 720, 50), QString("已获得 %1 个遗物").arg(m.bought.size()), 30, TEXT);
        text(r(620, 700, 720, 40), "[F] 返回", 22, TEXT_DIM);
        return;
    }
    const Relic& relic = m.bought[m.result];
    text(r(SHOP_LINE_ROI_X_START, 516, 400, 36),
         QString("%1  %2/%3")
             .arg(QString::fromStdString(relic.name))
             .arg(m.result + 1)
             .arg(m.bought.size()),
         24, ICON_GOLD, Qt::AlignLeft | Qt::AlignVCenter);
    p_.fillRect(r(640, 570, 680, 2), QColor(90, 78, 60));
    affix_lines(relic, SHOP_LINE_ROI_X_START, SHOP_LINE_ROI_COORDS, 19);
    text(r(640, 795, 680, 36), "[→] 保留   [3] 卖出", 22, TEXT_DIM, Qt::AlignCenter);
}

}  // namespace tessera::sim
