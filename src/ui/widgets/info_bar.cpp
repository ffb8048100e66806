#include "ui/widgets/info_bar.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include "ui/widgets/theme.h"

namespace tessera {
namespace {

constexpr int BOTTOM_MARGIN = 24;
constexpr int STACK_GAP = 8;
constexpr int SIDE_MARGIN = 24;

QColor tint(InfoBar::Kind kind) {
    switch (kind) {
        case InfoBar::Kind::SUCCESS:
            return {0xdf, 0xf6, 0xdd};
        case InfoBar::Kind::WARNING:
            return {0xff, 0xf4, 0xce};
        case InfoBar::Kind::ERROR:
            return {0xfd, 0xe7, 0xe9};
    }
    return Qt::white;
}

QString glyph(InfoBar::Kind kind) {
    switch (kind) {
        case InfoBar::Kind::SUCCESS:
            return QStringLiteral("✓");
        case InfoBar::Kind::WARNING:
            return QStringLiteral("!");
        case InfoBar::Kind::ERROR:
            return QStringLiteral("✕");
    }
    return {};
}

}  // namespace

InfoBar* InfoBar::success(const QString& title, const QString& content, QWidget* parent,
                          const InfoBarOptions& options) {
    return _show(Kind::SUCCESS, title, content, parent, options);
}

InfoBar* InfoBar::warning(const QString& title, const QString& content, QWidget* parent,
                          const InfoBarOptions& options) {
    return _show(Kind::WARNING, title, content, parent, options);
}

InfoBar* InfoBar::error(const QString& title, const QString& content, QWidget* parent,
                        const InfoBarOptions& options) {
    return _show(Kind::ERROR, title, content, parent, options);
}

InfoBar* InfoBar::_show(Kind kind, const QString& title, const QString& content, QWidget* parent,
                        const InfoBarOptions& options) {
    auto* bar = new InfoBar(kind, title, content, parent, options);
    bar->show();
    bar->raise();
    return bar;
}

InfoBar::InfoBar(Kind kind, const QString& title, const QString& content, QWidget* parent,
                 const InfoBarOptions& options)
    : QFrame(parent), kind_(kind), title_(title), content_(content) {
    setObjectName("InfoBar");
    setAttribute(Qt::WA_DeleteOnClose);

    auto* icon = new QLabel(glyph(kind), this);
    icon->setFixedSize(20, 20);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px;"
                                       "font-weight: bold; font-size: 8pt;")
                            .arg(_colour().name()));

    auto* title_label = new QLabel(title, this);
    title_label->setStyleSheet("font-weight: bold; color: #1f1f1f; background: transparent;");
    auto* content_label = new QLabel(content, this);
    content_label->setWordWrap(options.orient == Qt::Vertical);
    content_label->setStyleSheet("color: #1f1f1f; background: transparent;");

    QBoxLayout* text_layout = options.orient == Qt::Horizontal
                                  ? static_cast<QBoxLayout*>(new QHBoxLayout)
                                  : static_cast<QBoxLayout*>(new QVBoxLayout);
    text_layout->setSpacing(options.orient == Qt::Horizontal ? 12 : 4);
    text_layout->addWidget(title_label);
    text_layout->addWidget(content_label, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 10, 10);
    layout->setSpacing(12);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addLayout(text_layout, 1);

    if (options.closable) {
        auto* close = new QToolButton(this);
        close->setText(QStringLiteral("✕"));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setFixedSize(24, 24);
        close->setStyleSheet(
            "QToolButton { border: none; color: #606060; background: transparent; }"
            "QToolButton:hover { background: rgba(0,0,0,0.06); border-radius: 4px; }");
        connect(close, &QToolButton::clicked, this, &QWidget::close);
        layout->addWidget(close, 0, Qt::AlignTop);
    }

    if (options.duration_ms >= 0) {
        QTimer::singleShot(options.duration_ms, this, &QWidget::close);
    }
    if (parent) {
        parent->installEventFilter(this);
    }
    _place();
}

QColor InfoBar::_colour() const {
    switch (kind_) {
        case Kind::SUCCESS:
            return theme::SUCCESS;
        case Kind::WARNING:
            return theme::WARNING;
        case Kind::ERROR:
            return theme::ERROR;
    }
    return theme::ACCENT;
}

void InfoBar::_place() {
    QWidget* parent = parentWidget();
    if (!parent) {
        return;
    }
    const int max_width = std::max(200, parent->width() - 2 * SIDE_MARGIN);
    const int width = std::min(sizeHint().width(), max_width);
    resize(width, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());

    // Stack above the bars that were there first.
    int bottom = parent->height() - BOTTOM_MARGIN;
    for (InfoBar* other : parent->findChildren<InfoBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other == this) {
            break;
        }
        if (other->isVisible()) {
            bottom = std::min(bottom, other->geometry().top() - STACK_GAP);
        }
    }
    move(std::max(0, parent->width() - SIDE_MARGIN - width), std::max(0, bottom - height()));
}

bool InfoBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        _place();
    }
    return QFrame::eventFilter(watched, event);
}

void InfoBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 25), 1));
    p.setBrush(tint(kind_));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

}  // namespace tessera
