#include "ui/widgets/switch_button.h"

#include <QPainter>

#include "ui/widgets/theme.h"

namespace tessera {
namespace {

constexpr int TRACK_WIDTH = 40;
constexpr int TRACK_HEIGHT = 20;
constexpr int LABEL_GAP = 10;

}  // namespace

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QSize SwitchButton::sizeHint() const {
    const int label = fontMetrics().horizontalAdvance(QStringLiteral("关")) + 2;
    return {TRACK_WIDTH + LABEL_GAP + label, theme::CONTROL_HEIGHT};
}

bool SwitchButton::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0.5, (height() - TRACK_HEIGHT) / 2.0 + 0.5, TRACK_WIDTH - 1,
                       TRACK_HEIGHT - 1);
    const double radius = track.height() / 2.0;
    const bool on = isChecked();
    QColor fill = on ? (isDown()       ? theme::ACCENT_PRESSED
                        : underMouse() ? theme::ACCENT_HOVER
                                       : theme::ACCENT)
                     : (underMouse() ? QColor(0xf0, 0xf0, 0xf0) : QColor(0xff, 0xff, 0xff));
    if (!isEnabled()) {
        fill = on ? QColor(0xc5, 0xd6, 0xe8) : QColor(0xf5, 0xf5, 0xf5);
    }
    p.setPen(on ? Qt::NoPen : QPen(QColor(0x8a, 0x8a, 0x8a), 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);

    const double knob = on ? 12 : 10;
    const double cx = on ? track.right() - radius : track.left() + radius;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::white) : QColor(0x5f, 0x5f, 0x5f));
    p.drawEllipse(QPointF(cx, track.center().y()), knob / 2, knob / 2);

    p.setPen(isEnabled() ? theme::TEXT : theme::TEXT_SECONDARY);
    const QRect label(TRACK_WIDTH + LABEL_GAP, 0, width() - TRACK_WIDTH - LABEL_GAP, height());
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
               on ? QStringLiteral("开") : QStringLiteral("关"));
}

}  // namespace tessera
