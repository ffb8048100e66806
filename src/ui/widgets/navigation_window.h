#pragma once

#include <QHash>
#include <QWidget>

#include "ui/widgets/icons.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tessera {

class NavigationItem;

enum class NavigationItemPosition { TOP, BOTTOM };

// A window with a navigation panel on the left and one page at a time on the
// right. Pages are keyed by their object name, which must be unique.
class NavigationWindow : public QWidget {
    Q_OBJECT
  public:
    explicit NavigationWindow(QWidget* parent = nullptr);

    void add_sub_interface(QWidget* page, FluentIcon icon, const QString& text,
                           NavigationItemPosition position = NavigationItemPosition::TOP);
    void switch_to(QWidget* page);
    QWidget* current_page() const;
    QWidget* page(const QString& route_key) const;

    // The panel's translucent, lightly textured background.
    void set_acrylic_enabled(bool enabled);
    bool is_acrylic_enabled() const { return acrylic_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    QWidget* panel_;
    QLabel* title_;
    QVBoxLayout* top_items_;
    QVBoxLayout* bottom_items_;
    QStackedWidget* stack_;
    QHash<QString, NavigationItem*> items_;
    bool acrylic_ = false;
};

}  // namespace tessera
