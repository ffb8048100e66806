#include "ui/widgets/combo_box.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/theme.h"

namespace tessera {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
    setObjectName("ComboBox");
    setCursor(Qt::PointingHandCursor);
}

void ComboBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(isEnabled() ? theme::TEXT_SECONDARY : theme::BORDER, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // A chevron in the 28-pixel drop-down area at the right.
    const QPointF centre(width() - 14.0, height() / 2.0 + 1.0);
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-4.0, -2.0));
    chevron.lineTo(centre + QPointF(0.0, 2.0));
    chevron.lineTo(centre + QPointF(4.0, -2.0));
    painter.drawPath(chevron);
}

}  // namespace tessera
