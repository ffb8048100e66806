#include "ui/widgets/layout_helpers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "ui/widgets/card_widget.h"

namespace tessera {

QScrollArea* make_scroll_list(QVBoxLayout*& layout, int spacing) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 6, 0);
    layout->setSpacing(spacing);
    scroll->setWidget(content);
    return scroll;
}

CardWidget* make_card(QVBoxLayout*& layout, int horizontal_margin, int vertical_margin,
                      int spacing) {
    auto* card = new CardWidget;
    layout = new QVBoxLayout(card);
    layout->setContentsMargins(horizontal_margin, vertical_margin, horizontal_margin,
                               vertical_margin);
    layout->setSpacing(spacing);
    return card;
}

CardWidget* make_titled_card(QVBoxLayout*& layout, const QString& title) {
    CardWidget* card = make_card(layout, 20, 20, 12);
    layout->addWidget(make_label(title, 16, true));
    return card;
}

QLabel* make_label(const QString& text, int point_size, bool bold, const QString& family) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    font.setPointSize(point_size);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QLabel* make_description(const QString& text, const QString& colour) {
    QLabel* label = make_label(text, 8, false, QStringLiteral("Segoe UI"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

}  // namespace tessera
