#include "ui/widgets/navigation_window.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QStackedWidget>

#include "platform/log.h"
#include "ui/widgets/navigation_item.h"
#include "ui/widgets/theme.h"

namespace tessera {
namespace {

constexpr int PANEL_WIDTH = 188;

// A fixed grain so the translucent panel reads as frosted glass, not flat grey.
const QPixmap& acrylic_noise() {
    static const QPixmap noise = [] {
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int v = int(random.bounded(256));
                image.setPixelColor(x, y, QColor(v, v, v, 6));
            }
        }
        return QPixmap::fromImage(image);
    }();
    return noise;
}

class NavigationPanel : public QWidget {
  public:
    explicit NavigationPanel(const NavigationWindow* window, QWidget* parent)
        : QWidget(parent), window_(window) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (window_->is_acrylic_enabled()) {
            QLinearGradient tint(0, 0, 0, height());
            tint.setColorAt(0, QColor(0xe8, 0xee, 0xf7, 235));
            tint.setColorAt(1, QColor(0xf1, 0xec, 0xf4, 235));
            p.fillRect(rect(), tint);
            p.drawTiledPixmap(rect(), acrylic_noise());
        } else {
            p.fillRect(rect(), QColor(0xee, 0xf0, 0xf3));
        }
        p.setPen(QColor(0, 0, 0, 20));
        p.drawLine(width() - 1, 0, width() - 1, height());
    }

  private:
    const NavigationWindow* window_;
};

}  // namespace

NavigationWindow::NavigationWindow(QWidget* parent)
    : QWidget(parent),
      panel_(new NavigationPanel(this, this)),
      title_(new QLabel(panel_)),
      top_items_(new QVBoxLayout),
      bottom_items_(new QVBoxLayout),
      stack_(new QStackedWidget(this)) {
    setObjectName("NavigationWindowBody");
    setAttribute(Qt::WA_StyledBackground);
    stack_->setObjectName("NavigationStack");

    panel_->setFixedWidth(PANEL_WIDTH);
    auto* panel_layout = new QVBoxLayout(panel_);
    panel_layout->setContentsMargins(4, 12, 4, 12);
    panel_layout->setSpacing(2);
    // The window's title heads the panel, as a desktop app's sidebar does.
    title_->setStyleSheet(
        "font-weight: bold; color: #1f1f1f; padding: 4px 14px 14px 14px;"
        " background: transparent;");
    panel_layout->addWidget(title_);
    top_items_->setSpacing(2);
    bottom_items_->setSpacing(2);
    panel_layout->addLayout(top_items_);
    panel_layout->addStretch(1);
    panel_layout->addLayout(bottom_items_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel_);
    layout->addWidget(stack_, 1);
}

void NavigationWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange) {
        title_->setText(windowTitle());
    }
    QWidget::changeEvent(event);
}

void NavigationWindow::add_sub_interface(QWidget* page, FluentIcon icon, const QString& text,
                                         NavigationItemPosition position) {
    const QString key = page->objectName();
    if (key.isEmpty() || items_.contains(key)) {
        platform::log_line(platform::LogLevel::Error,
                           "[错误] 页面缺少唯一的对象名: " + key.toStdString());
        return;
    }
    auto* item = new NavigationItem(make_icon(icon), text, panel_);
    item->setObjectName(key + "NavigationItem");
    items_.insert(key, item);
    (position == NavigationItemPosition::TOP ? top_items_ : bottom_items_)->addWidget(item);
    stack_->addWidget(page);
    connect(item, &QAbstractButton::clicked, this, [this, page] { switch_to(page); });
    if (stack_->count() == 1) {
        switch_to(page);
    }
}

void NavigationWindow::switch_to(QWidget* page) {
    NavigationItem* item = items_.value(page->objectName());
    if (!item) {
        return;
    }
    stack_->setCurrentWidget(page);
    item->setChecked(true);
}

QWidget* NavigationWindow::current_page() const {
    return stack_->currentWidget();
}

QWidget* NavigationWindow::page(const QString& route_key) const {
    for (int i = 0; i < stack_->count(); ++i) {
        if (stack_->widget(i)->objectName() == route_key) {
            return stack_->widget(i);
        }
    }
    return nullptr;
}

void NavigationWindow::set_acrylic_enabled(bool enabled) {
    acrylic_ = enabled;
    panel_->update();
}

}  // namespace tessera
