// The relic ritual screen. The grid sits inside the cursor search window of
// the detector, so nothing there may form a hard-edged square except the
// cursor and the sale marks: tiles and relic pictures fade softly into the
// background, and icons are too small or too narrow to pass as a cursor.
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "paint.h"
#include "palette.h"

namespace tessera::sim {

namespace {

QColor hue_of(const Relic& relic) {
    if (relic.mode == "deepnight")
        return QColor(150, 92, 214);
    static const QColor hues[] = {QColor(210, 84, 70), QColor(84, 134, 226), QColor(92, 186, 112),
                                  QColor(226, 194, 92)};
    return hues[relic.id % 4];
}

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

QColor mix(QColor a, QColor b, double t) {
    return QColor(int(a.red() + (b.red() - a.red()) * t),
                  int(a.green() + (b.green() - a.green()) * t),
                  int(a.blue() + (b.blue() - a.blue()) * t));
}

QPoint tile_centre(int row, int column) {
    return {FIRST_RELIC_POS.x() + column * GRID_PITCH, FIRST_RELIC_POS.y() + row * GRID_PITCH};
}

}  // namespace

QImage FramePainter::tile_picture(const Relic& relic, QSize size) const {
    const bool free = relic.is_free();
    const QColor hue = hue_of(relic);
    using Key = std::tuple<int, int, bool, QRgb>;
    static std::map<Key, QImage> cache;
    const Key key{size.width(), size.height(), free, hue.rgb()};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    // The fade is wide enough that the Canny high threshold (150) is never
    // reached at a tile edge, even at 720p where everything is steeper.
    const double w = size.width(), h = size.height();
    const double fade = std::max(14.0, 0.2 * std::min(w, h));
    const double corner = fade;
    const QColor fill = free ? TILE_LIGHT : TILE_DARK;
    const QColor blob =
        free ? hue.lighter(115) : QColor(hue.red() / 5, hue.green() / 5, hue.blue() / 5);
    const double radius = 0.33 * std::min(w, h);
    QImage picture(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Distance into the tile from a rounded rectangle outline.
            const double px = x + 0.5, py = y + 0.5;
            const double dx = std::max(corner - px, px - (w - corner));
            const double dy = std::max(corner - py, py - (h - corner));
            double inside;
            if (dx > 0 && dy > 0) {
                inside = corner - std::hypot(dx, dy);
            } else {
                inside = std::min({px, py, w - px, h - py});
            }
            const double a = smoothstep(0, fade, inside);
            const double d = std::hypot(px - w / 2, py - h / 2) / radius;
            const double b = d < 1 ? (1 - d * d) * (1 - d * d) : 0;
            picture.setPixelColor(x, y, mix(SCREEN_BG, mix(fill, blob, b), a));
        }
    }
    cache.emplace(key, picture);
    return picture;
}

void FramePainter::ritual(const Game& game) {
    background(QColor(26, 22, 19), QColor(12, 10, 9));
    text(r(RITUAL_REGION), "遗物仪式", 34, TEXT, Qt::AlignCenter, QFont::DemiBold);
    p_.fillRect(r(100, 112, 1720, 2), QColor(90, 78, 60));
    ritual_tabs(game);

    // Preview of the selected relic on the left, outside the cursor search window.
    const Relic* selected = game.selected_relic();
    panel(r(100, 200, 700, 520), PANEL_BG, QColor(70, 60, 48));
    if (selected) {
        image(r(300, 250, 300, 300), tile_picture(*selected, r(0, 0, 300, 300).size()));
        text(r(120, 590, 660, 44), QString::fromStdString(selected->name), 30, TEXT);
        const QString kind = selected->mode == "deepnight" ? "深层的遗物" : "普通遗物";
        text(r(120, 640, 660, 34), kind, 22, TEXT_DIM);
    } else {
        text(r(120, 420, 660, 44), "没有符合条件的遗物", 26, TEXT_DIM);
    }
    if (!game.message().empty()) {
        text(r(100, 740, 700, 40), QString::fromStdString(game.message()), 24, TEXT_NEGATIVE);
    }

    ritual_grid(game);
    text(r(1380, 730, 230, 30), "持有数量", 20, TEXT_DIM, Qt::AlignRight | Qt::AlignVCenter);
    text(r(COUNT_REGION).adjusted(s_.x(4), 0, 0, 0), QString::number(game.ritual().visible.size()),
         22, TEXT, Qt::AlignLeft | Qt::AlignVCenter);
    ritual_details(game);
    hints(
        "[←][→] 选择   [F] 标记卖出   [2] 收藏   [3] 卖出   [4] 筛选   [F2] 切换页签   [Esc] 返回");

    switch (game.overlay()) {
        case Overlay::Filter:
            filter_dialog(game);
            break;
        case Overlay::Sort:
            sort_dialog();
            break;
        case Overlay::SellConfirm:
            sell_confirm(game);
            break;
        default:
            break;
    }
}

void FramePainter::ritual_tabs(const Game& game) {
    const auto& ritual = game.ritual();
    const int n = int(ritual.tabs.size());
    const int first = -(n - 1) / 2, last = std::min(3, n / 2);
    // The active tab stands in the sell-tab slot; its neighbours to either side.
    for (int offset = first; offset <= last; ++offset) {
        const int tab = ((ritual.tab + offset) % n + n) % n;
        const QRect slot = r(SELL_REGION.x1 + offset * 110 - 20, SELL_REGION.y1, 100, 30);
        const bool active = offset == 0;
        text(slot, QString::fromStdString(ritual.tabs[tab]), 24, active ? TEXT : TEXT_DIM);
        if (active)
            p_.fillRect(r(SELL_REGION.x1 - 5, 163, 70, 3), ICON_GOLD);
    }
    text(r(SELL_REGION.x1 + (first - 1) * 110 + 10, SELL_REGION.y1, 40, 30), "F1", 18, TEXT_DIM);
    text(r(SELL_REGION.x1 + (last + 1) * 110 + 10, SELL_REGION.y1, 40, 30), "F2", 18, TEXT_DIM);
}

void FramePainter::ritual_grid(const Game& game) {
    const auto& ritual = game.ritual();
    const auto& relics = game.relics();
    const QSize tile_size = r(0, 0, TILE_SIZE, TILE_SIZE).size();
    const int icon = std::max(1, int(std::lround(ICON_SIZE * s_.sx())));
    QRect cursor;
    for (int row = 0; row < GRID_ROWS; ++row) {
        for (int col = 0; col < GRID_COLUMNS; ++col) {
            const int index = (ritual.first_row + row) * GRID_COLUMNS + col;
            if (index >= int(ritual.visible.size()))
                break;
            const Relic& relic = relics[ritual.visible[index]];
            const QPoint centre = tile_centre(row, col);
            const QRect tile = r(around(centre, TILE_SIZE, TILE_SIZE));
            p_.drawImage(tile.topLeft(), tile_picture(relic, tile_size));
            const QPoint inset(int(std::lround(2 * s_.sx())), int(std::lround(2 * s_.sy())));
            if (relic.equipped) {
                p_.drawImage(QRect(tile.topLeft() + inset, QSize(icon, icon)),
                             assets_.cup.scaled(icon, icon, Qt::IgnoreAspectRatio,
                                                Qt::SmoothTransformation));
            }
            if (relic.favorite) {
                const QPoint corner(tile.right() + 1 - inset.x() - icon, tile.top() + inset.y());
                p_.drawImage(QRect(corner, QSize(icon, icon)),
                             assets_.bookmark.scaled(icon, icon, Qt::IgnoreAspectRatio,
                                                     Qt::SmoothTransformation));
            }
            if (relic.marked) {
                // The cursor's size, a touch higher: on one row the detector
                // prefers the lower box, so the cursor wins on either side, and
                // the gap to a neighbour's cursor stays as wide as between tiles.
                const QRect frame =
                    r(around(centre - QPoint(0, MARK_RAISE), MARK_SIZE, MARK_SIZE));
                const int lx = std::max(1, int(std::lround(2 * s_.sx())));
                const int ly = std::max(1, int(std::lround(2 * s_.sy())));
                p_.fillRect(QRect(frame.left(), frame.top(), frame.width(), ly), MARK_FRAME);
                p_.fillRect(QRect(frame.left(), frame.bottom() + 1 - ly, frame.width(), ly),
                            MARK_FRAME);
                p_.fillRect(QRect(frame.left(), frame.top(), lx, frame.height()), MARK_FRAME);
                p_.fillRect(QRect(frame.right() + 1 - lx, frame.top(), lx, frame.height()),
                            MARK_FRAME);
            }
            if (index == ritual.cursor)
                cursor = r(around(centre, CURSOR_SIZE, CURSOR_SIZE));
        }
    }
    if (!cursor.isNull()) {
        // Four solid bars rather than a stroked path: crisp edges, no antialiased halo.
        const int lx = std::max(1, int(std::lround(CURSOR_LINE * s_.sx())));
        const int ly = std::max(1, int(std::lround(CURSOR_LINE * s_.sy())));
        p_.fillRect(QRect(cursor.left(), cursor.top(), cursor.width(), ly), CURSOR);
        p_.fillRect(QRect(cursor.left(), cursor.bottom() + 1 - ly, cursor.width(), ly), CURSOR);
        p_.fillRect(QRect(cursor.left(), cursor.top(), lx, cursor.height()), CURSOR);
        p_.fillRect(QRect(cursor.right() + 1 - lx, cursor.top(), lx, cursor.height()), CURSOR);
    }
    // Scroll bar right of the search window.
    const int rows = (int(ritual.visible.size()) + GRID_COLUMNS - 1) / GRID_COLUMNS;
    p_.fillRect(r(1860, 210, 4, 490), QColor(50, 44, 38));
    if (rows > GRID_ROWS) {
        const double part = double(GRID_ROWS) / rows;
        const double start = double(ritual.first_row) / rows;
        p_.fillRect(r(1858, 210 + 490 * start, 8, 490 * part), QColor(150, 134, 110));
    }
}

void FramePainter::ritual_details(const Game& game) {
    panel(r(1060, 766, 720, 236), PANEL_BG, QColor(70, 60, 48));
    const Relic* selected = game.selected_relic();
    if (!selected)
        return;
    text(r(LINE_ROI_X_START, 772, 560, 34), QString::fromStdString(selected->name), 24, ICON_GOLD,
         Qt::AlignLeft | Qt::AlignVCenter);
    affix_lines(*selected, LINE_ROI_X_START, LINE_ROI_COORDS, 20);
}

void FramePainter::affix_lines(const Relic& relic, int x_start,
                               const std::array<std::array<int, 2>, 6>& spans, double px) {
    const QFont f = font(px);
    p_.setFont(f);
    auto draw = [&](int line, const QString& line_text, QColor colour) {
        const auto& span = spans[line];
        // Ideographs are centred 0.38 em above the baseline; centring the font's
        // whole line box instead would push them against the span's bottom edge.
        const double centre = (s_.y(span[0]) + s_.y(span[1])) / 2.0;
        const double baseline = centre + 0.38 * f.pixelSize();
        p_.setPen(colour);
        p_.drawText(QPointF(s_.x(x_start) + s_.x(4), baseline), line_text);
    };
    for (size_t slot = 0; slot < relic.affixes.size() && slot < 3; ++slot) {
        const auto& lines = relic.affixes[slot].lines;
        const int first = int(slot) * 2;
        // A diamond before each slot, left of the line spans.
        const double cy = (s_.y(spans[first][0]) + s_.y(spans[first][1])) / 2.0;
        const double cx = s_.x(x_start) - s_.x(16);
        const double d = 5 * s_.sy();
        p_.setPen(Qt::NoPen);
        p_.setBrush(ICON_GOLD);
        p_.drawPolygon(QPolygonF() << QPointF(cx, cy - d) << QPointF(cx + d, cy)
                                   << QPointF(cx, cy + d) << QPointF(cx - d, cy));
        p_.setBrush(Qt::NoBrush);
        if (lines.size() == 1) {
            // The game breaks a long effect where its text says, never by width.
            const QString all = QString::fromStdString(lines[0]);
            const qsizetype cut = all.indexOf(QLatin1Char('\n'));
            draw(first, all.left(cut), TEXT);
            if (cut >= 0)
                draw(first + 1, all.mid(cut + 1), TEXT);
        } else {
            draw(first, QString::fromStdString(lines[0]), TEXT);
            const QString second = QString::fromStdString(lines[1]);
            const bool note = second.startsWith(QStringLiteral("※"));
            draw(first + 1, second, note ? TEXT_DIM : TEXT_NEGATIVE);
        }
    }
}

void FramePainter::filter_dialog(const Game& game) {
    const auto& ritual = game.ritual();
    panel(r(30, 30, 690, 990), QColor(22, 19, 17), QColor(110, 94, 70));
    text(r(FILTER_TITLE_REGION), "筛选", 28, TEXT, Qt::AlignCenter, QFont::DemiBold);
    text(r(300, 55, 150, 44), "[F1] 排序", 20, TEXT_DIM, Qt::AlignLeft | Qt::AlignVCenter);
    p_.fillRect(r(60, 112, 630, 2), QColor(90, 78, 60));
    static const char* groups[] = {"颜色", "效果类别", "获得方式", "装备状态", "收藏状态"};
    for (int i = 0; i < 5; ++i) {
        text(r(80, 150 + i * 120, 560, 40), groups[i], 24, TEXT, Qt::AlignLeft | Qt::AlignVCenter);
        text(r(80, 192 + i * 120, 560, 32), "全部", 20, TEXT_DIM, Qt::AlignLeft | Qt::AlignVCenter);
    }
    text(r(60, 805, 400, 40), "遗物种类", 24, TEXT, Qt::AlignLeft | Qt::AlignVCenter);
    auto checkbox = [&](const RefRegion& box, bool checked, const char* label) {
        const QRect outer = r(box);
        const int bx = std::max(1, int(std::lround(2 * s_.sx())));
        const int by = std::max(1, int(std::lround(2 * s_.sy())));
        p_.fillRect(outer, QColor(170, 160, 140));
        p_.fillRect(outer.adjusted(bx, by, -bx, -by), QColor(26, 23, 20));
        if (checked) {
            // Bright all through the middle: the bot reads the mean grey level there.
            const int ix = std::max(1, int(std::lround(4 * s_.sx())));
            const int iy = std::max(1, int(std::lround(4 * s_.sy())));
            p_.fillRect(outer.adjusted(ix, iy, -ix, -iy), QColor(238, 228, 200));
        }
        text(r(110, box.y1 - 8, 400, box.y2 - box.y1 + 16), label, 24, checked ? TEXT : TEXT_DIM,
             Qt::AlignLeft | Qt::AlignVCenter);
    };
    checkbox(NORMAL_CHECKBOX, ritual.pending_normal, "遗物");
    checkbox(DEEPNIGHT_CHECKBOX, ritual.pending_deepnight, "深层的遗物");
    text(r(60, 960, 640, 36), "[1] 重置   [Q] 确定   [Esc] 取消", 20, TEXT_DIM,
         Qt::AlignLeft | Qt::AlignVCenter);
}

void FramePainter::sort_dialog() {
    panel(r(30, 30, 690, 990), QColor(22, 19, 17), QColor(110, 94, 70));
    text(r(FILTER_TITLE_REGION), "排序", 28, TEXT, Qt::AlignCenter, QFont::DemiBold);
    text(r(300, 55, 150, 44), "[F1] 筛选", 20, TEXT_DIM, Qt::AlignLeft | Qt::AlignVCenter);
    p_.fillRect(r(60, 112, 630, 2), QColor(90, 78, 60));
    static const char* orders[] = {"获得顺序", "稀有度", "颜色", "效果数量"};
    for (int i = 0; i < 4; ++i) {
        text(r(110, 160 + i * 70, 500, 40), orders[i], 24, i == 0 ? TEXT : TEXT_DIM,
             Qt::AlignLeft | Qt::AlignVCenter);
    }
    p_.setBrush(ICON_GOLD);
    p_.setPen(Qt::NoPen);
    p_.drawEllipse(r(78, 172, 16, 16));
    p_.setBrush(Qt::NoBrush);
    text(r(60, 960, 640, 36), "[Q] 确定   [Esc] 取消", 20, TEXT_DIM,
         Qt::AlignLeft | Qt::AlignVCenter);
}

void FramePainter::sell_confirm(const Game& game) {
    p_.fillRect(QRect(QPoint(0, 0), s_.client()), QColor(0, 0, 0, 150));
    panel(r(640, 400, 640, 260), QColor(24, 21, 18), QColor(150, 128, 90));
    const int n = game.marked_count();
    text(r(640, 420, 640, 50), "卖出遗物", 30, TEXT, Qt::AlignCenter, QFont::DemiBold);
    text(r(640, 490, 640, 40), QString("要卖出已选择的 %1 个遗物吗？").arg(n), 24, TEXT);
    text(r(640, 535, 640, 40),
         QString("获得暗痕 %1")
             .arg(QLocale(QLocale::English).toString(n * game.scenario().sale_refund)),
         22, TEXT_DIM);
    text(r(640, 600, 640, 40), "[F] 卖出     [Q] 取消", 22, TEXT);
}

}  // namespace tessera::sim
