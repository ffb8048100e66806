#include "ui/components/relic_card.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>

#include "ui/widgets/layout_helpers.h"

namespace tessera {

QString display_record_time(const std::string& timestamp) {
    const QString text = QString::fromStdString(timestamp);
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : text;
}

RelicCard::RelicCard(const RelicRecord& record, Kind kind, QWidget* parent) : CardWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);

    const bool sold = kind == Kind::SOLD;
    QLabel* title = make_label(sold ? QStringLiteral("#%1  已售出").arg(record.index)
                                    : QStringLiteral("#%1").arg(record.index),
                               10, true);
    title->setStyleSheet(sold ? QStringLiteral("color: #757575;")
                              : QStringLiteral("color: #4CAF50;"));
    layout->addWidget(title);

    // A relic that has just arrived from a run has no time yet; its stored
    // record shows it once the card is built again.
    if (!record.timestamp.empty()) {
        layout->addWidget(
            make_description(display_record_time(record.timestamp), QStringLiteral("gray")));
    }

    for (const AffixRecord& affix : record.affixes) {
        const QString text = QString::fromStdString(affix.cleaned_text);
        QLabel* line = make_label(
            sold ? QStringLiteral("• %1").arg(text)
                 : QStringLiteral("[%1] %2").arg(
                       affix.is_positive ? QStringLiteral("正面") : QStringLiteral("负面"), text),
            9, false, QStringLiteral("Segoe UI"));
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("color: %1;")
                                .arg(sold                ? "#757575"
                                     : affix.is_positive ? "#4CAF50"
                                                         : "#FF5722"));
        layout->addWidget(line);
    }
}

}  // namespace tessera
