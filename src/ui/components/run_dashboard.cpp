#include "ui/components/run_dashboard.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/widgets/card_widget.h"
#include "ui/widgets/layout_helpers.h"

namespace tessera {
namespace {

// Returns the value label.
QLabel* add_counter_card(QHBoxLayout* row, const DashboardCounter& counter) {
    QVBoxLayout* column = nullptr;
    CardWidget* card = make_card(column, 12, 10, 4);
    const QString style = QStringLiteral("color: %1;").arg(QString::fromUtf8(counter.colour));
    QLabel* title = make_label(QString::fromUtf8(counter.title), 11);
    title->setStyleSheet(style);
    column->addWidget(title);
    QLabel* value = make_label(QStringLiteral("0"), 20, true);
    value->setStyleSheet(style);
    column->addWidget(value);
    row->addWidget(card);
    return value;
}

}  // namespace

RunDashboard::RunDashboard(std::span<const DashboardCounter> counters, QWidget* records,
                           QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(12, 12, 12, 12);
    layout_->setSpacing(12);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    for (const DashboardCounter& counter : counters) {
        keys_.push_back(counter.key);
        values_.push_back(add_counter_card(cards, counter));
    }
    layout_->addLayout(cards);
    layout_->addWidget(records, 1);
}

QLabel* RunDashboard::add_note(const QString& text) {
    QLabel* note = make_description(text);
    note->setWordWrap(true);
    layout_->insertWidget(layout_->count() - 1, note);
    return note;
}

QLabel* RunDashboard::stat_label(const std::string& key) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key)
            return values_[i];
    }
    return nullptr;
}

void RunDashboard::show_values(std::span<const int> values) {
    for (std::size_t i = 0; i < values.size() && i < values_.size(); ++i)
        values_[i]->setText(QString::number(values[i]));
}

}  // namespace tessera
