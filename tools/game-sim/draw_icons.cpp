// Draws the three shipped pictures that the detector and the merchant search
// match against: the equipped (cup) and favourite (bookmark) icons as they sit
// in a tile under a 92-px cursor, and the relic goods' icon of the merchant at
// the 1920 x 1080 reference scale. The simulator paints from the same files, so
// regenerate them only together with a look at its screens.
//
// Usage: tessera-draw-icons OUTPUT_DIR
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>

#include "palette.h"

namespace {

QImage blank(int w, int h, QColor background) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(background);
    return image;
}

// A goblet: bowl, stem and foot, gold on the dark tile colour.
QImage draw_cup() {
    QImage image = blank(tessera::sim::ICON_SIZE, tessera::sim::ICON_SIZE, tessera::sim::TILE_DARK);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tessera::sim::ICON_GOLD);
    QPainterPath bowl;
    bowl.moveTo(4, 3);
    bowl.lineTo(20, 3);
    bowl.cubicTo(20, 11, 16, 14, 12, 14);
    bowl.cubicTo(8, 14, 4, 11, 4, 3);
    p.drawPath(bowl);
    p.drawRect(QRectF(10.5, 13, 3, 5));
    p.drawRoundedRect(QRectF(6, 18, 12, 3), 1, 1);
    p.setBrush(tessera::sim::TILE_DARK);
    p.drawRect(QRectF(7, 5, 10, 2));  // the wine line makes it read as a cup
    return image;
}

// A ribbon with a notched tail, pale red on the dark tile colour.
QImage draw_bookmark() {
    QImage image = blank(tessera::sim::ICON_SIZE, tessera::sim::ICON_SIZE, tessera::sim::TILE_DARK);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tessera::sim::ICON_RIBBON);
    QPolygonF ribbon;
    ribbon << QPointF(7, 2) << QPointF(17, 2) << QPointF(17, 22) << QPointF(12, 17)
           << QPointF(7, 22);
    p.drawPolygon(ribbon);
    p.setBrush(tessera::sim::ICON_RIBBON_LIGHT);
    p.drawRect(QRectF(9, 4, 2, 11));
    return image;
}

// A faceted relic stone in a ring, the goods' icon in the merchant's list.
QImage draw_relic_goods() {
    const int s = tessera::sim::GOODS_ICON_SIZE;
    QImage image = blank(s, s, tessera::sim::GOODS_ROW);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tessera::sim::ICON_GOLD, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(6, 6, s - 12, s - 12));
    const QPointF c(s / 2.0, s / 2.0);
    const QPointF top(c.x(), 14), bottom(c.x(), s - 12), left(18, c.y() - 4),
        right(s - 18, c.y() - 4);
    const QPointF mid_l(c.x() - 9, c.y() - 4), mid_r(c.x() + 9, c.y() - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 150, 215));
    p.drawPolygon(QPolygonF() << top << left << mid_l);
    p.setBrush(QColor(150, 215, 250));
    p.drawPolygon(QPolygonF() << top << mid_l << mid_r);
    p.setBrush(QColor(40, 100, 170));
    p.drawPolygon(QPolygonF() << top << mid_r << right);
    p.setBrush(QColor(25, 70, 130));
    p.drawPolygon(QPolygonF() << left << mid_l << bottom);
    p.setBrush(QColor(90, 170, 230));
    p.drawPolygon(QPolygonF() << mid_l << mid_r << bottom);
    p.setBrush(QColor(15, 45, 95));
    p.drawPolygon(QPolygonF() << mid_r << right << bottom);
    p.setBrush(QColor(250, 250, 235));
    p.drawEllipse(QPointF(c.x() - 4, 22), 2.5, 2.5);
    return image;
}

bool save(const QImage& image, const QString& path, int quality = -1) {
    if (image.save(path, nullptr, quality)) {
        std::printf("[信息] 已写入 %s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "[错误] 无法写入 %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "用法: tessera-draw-icons 输出目录\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const bool ok = save(draw_cup(), dir + "/icon_cup.png") &&
                    save(draw_bookmark(), dir + "/icon_bookmark.png") &&
                    save(draw_relic_goods(), dir + "/template_relic.jpg", 95);
    return ok ? 0 : 1;
}
