#include "ui/widgets/navigation_item.h"

#include <QPainter>

#include "ui/widgets/theme.h"

namespace tessera {

NavigationItem::NavigationItem(const QIcon& icon, const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
    setIcon(icon);
    setText(text);
    setCheckable(true);
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize NavigationItem::sizeHint() const {
    return {176, 38};
}

void NavigationItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 2, -4, -2);
    if (isChecked() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? QColor(0, 0, 0, 18) : QColor(0, 0, 0, 10));
        p.drawRoundedRect(box, 5, 5);
    }
    if (isChecked()) {
        p.setBrush(theme::ACCENT);
        p.drawRoundedRect(QRectF(box.left(), box.center().y() - 8, 3, 16), 1.5, 1.5);
    }
    const QRect icon_rect(int(box.left()) + 14, int(box.center().y()) - 8, 16, 16);
    icon().paint(&p, icon_rect);
    QFont f = font();
    f.setBold(isChecked());
    p.setFont(f);
    p.setPen(theme::TEXT);
    p.drawText(QRectF(icon_rect.right() + 14, box.top(), box.width() - 50, box.height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace tessera
