#include "ui/components/relic_records_box.h"

#include <QBoxLayout>
#include <QScrollArea>

#include "ui/widgets/buttons.h"
#include "ui/widgets/layout_helpers.h"

namespace tessera {

RelicRecordsBox::RelicRecordsBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    auto* clear_button = new PushButton(QStringLiteral("清空记录"));
    connect(clear_button, &QPushButton::clicked, this, &RelicRecordsBox::clear_pressed);
    layout->addWidget(clear_button, 0, Qt::AlignLeft);
    layout->addWidget(make_scroll_list(card_layout_, 6), 1);
    // Keeps the cards at the top while they are few.
    card_layout_->addStretch(1);
}

void RelicRecordsBox::add_card(QWidget* card, Place place) {
    card_layout_->insertWidget(place == Place::TOP ? 0 : card_layout_->count() - 1, card);
}

void RelicRecordsBox::clear_cards() {
    while (card_layout_->count() > 1) {
        QLayoutItem* item = card_layout_->takeAt(0);
        delete item->widget();
        delete item;
    }
}

int RelicRecordsBox::card_count() const {
    return card_layout_->count() - 1;  // the closing stretch is no card
}

std::vector<QWidget*> RelicRecordsBox::cards() const {
    std::vector<QWidget*> cards;
    for (int i = 0; i < card_layout_->count(); ++i) {
        if (QWidget* card = card_layout_->itemAt(i)->widget())
            cards.push_back(card);
    }
    return cards;
}

}  // namespace tessera
