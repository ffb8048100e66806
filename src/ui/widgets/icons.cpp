#include "ui/widgets/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace tessera {
namespace {

// All drawings live in a 24 x 24 box with a 1.6-unit stroke.
void draw_shopping_cart(QPainter& p) {
    QPainterPath path;
    path.moveTo(2.5, 3.5);
    path.lineTo(5.0, 3.5);
    path.lineTo(7.4, 15.0);
    path.lineTo(18.5, 15.0);
    path.lineTo(20.8, 7.0);
    path.lineTo(5.9, 7.0);
    p.drawPath(path);
    p.drawEllipse(QPointF(9.0, 19.0), 1.5, 1.5);
    p.drawEllipse(QPointF(17.0, 19.0), 1.5, 1.5);
}

void draw_folder(QPainter& p) {
    QPainterPath path;
    path.moveTo(3.0, 6.5);
    path.arcTo(QRectF(3.0, 4.5, 4.0, 4.0), 180, -90);
    path.lineTo(9.5, 4.5);
    path.lineTo(11.5, 7.0);
    path.lineTo(19.0, 7.0);
    path.arcTo(QRectF(17.0, 7.0, 4.0, 4.0), 90, -90);
    path.lineTo(21.0, 17.5);
    path.arcTo(QRectF(17.0, 15.5, 4.0, 4.0), 0, -90);
    path.lineTo(5.0, 19.5);
    path.arcTo(QRectF(3.0, 15.5, 4.0, 4.0), 270, -90);
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(QPointF(3.0, 10.0), QPointF(21.0, 10.0));
}

void draw_save(QPainter& p) {
    QPainterPath body;
    body.moveTo(4.0, 4.0);
    body.lineTo(16.5, 4.0);
    body.lineTo(20.0, 7.5);
    body.lineTo(20.0, 20.0);
    body.lineTo(4.0, 20.0);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(8.0, 4.0, 7.0, 4.5));
    p.drawRect(QRectF(7.0, 13.0, 10.0, 7.0));
}

void draw_setting(QPainter& p) {
    QPainterPath gear;
    const int teeth = 8;
    const double outer = 9.0, inner = 6.8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i - 0.25) * M_PI / teeth;
        const double a1 = (i + 0.25) * M_PI / teeth;
        const double r = (i % 2 == 0) ? outer : inner;
        const QPointF q0(12 + r * std::cos(a0), 12 + r * std::sin(a0));
        const QPointF q1(12 + r * std::cos(a1), 12 + r * std::sin(a1));
        if (i == 0) {
            gear.moveTo(q0);
        } else {
            gear.lineTo(q0);
        }
        gear.lineTo(q1);
    }
    gear.closeSubpath();
    p.drawPath(gear);
    p.drawEllipse(QPointF(12, 12), 3.0, 3.0);
}

void draw_info(QPainter& p) {
    p.drawEllipse(QPointF(12, 12), 9.0, 9.0);
    p.drawLine(QPointF(12, 10.5), QPointF(12, 17.0));
    p.save();
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12, 7.4), 1.2, 1.2);
    p.restore();
}

class VectorIconEngine : public QIconEngine {
  public:
    VectorIconEngine(FluentIcon icon, QColor color) : icon_(icon), color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const double side = std::min(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 24.0, side / 24.0);
        QColor color = color_;
        if (mode == QIcon::Disabled) {
            color.setAlpha(90);
        }
        QPen pen(color, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        switch (icon_) {
            case FluentIcon::SHOPPING_CART:
                draw_shopping_cart(*painter);
                break;
            case FluentIcon::FOLDER:
                draw_folder(*painter);
                break;
            case FluentIcon::SAVE:
                draw_save(*painter);
                break;
            case FluentIcon::SETTING:
                draw_setting(*painter);
                break;
            case FluentIcon::INFO:
                draw_info(*painter);
                break;
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new VectorIconEngine(icon_, color_); }

  private:
    FluentIcon icon_;
    QColor color_;
};

}  // namespace

QIcon make_icon(FluentIcon icon, const QColor& color) {
    return QIcon(new VectorIconEngine(icon, color));
}

}  // namespace tessera
