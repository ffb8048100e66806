#include "ui/components/relic_card.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/widgets/layout_helpers.h"

namespace tessera {

RelicCard::RelicCard(const RelicRecord& record, QWidget* parent) : CardWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);

    QLabel* title = make_label(QStringLiteral("#%1").arg(record.index), 10, true);
    title->setStyleSheet(QStringLiteral("color: #4CAF50;"));
    layout->addWidget(title);

    // A relic that has just arrived from a run has no time yet; its stored
    // record shows it once the card is built again.
    if (!record.timestamp.empty()) {
        layout->addWidget(
            make_description(QString::fromStdString(record.timestamp), QStringLiteral("gray")));
    }

    for (const AffixRecord& affix : record.affixes) {
        const QString kind = affix.is_positive ? QStringLiteral("正面") : QStringLiteral("负面");
        QLabel* line = make_label(
            QStringLiteral("[%1] %2").arg(kind, QString::fromStdString(affix.cleaned_text)), 9,
            false, QStringLiteral("Segoe UI"));
        line->setWordWrap(true);
        line->setStyleSheet(
            QStringLiteral("color: %1;").arg(affix.is_positive ? "#4CAF50" : "#FF5722"));
        layout->addWidget(line);
    }
}

}  // namespace tessera
