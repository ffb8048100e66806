#pragma once

#include "core/relic_records/relic_record.h"
#include "ui/widgets/card_widget.h"

namespace tessera {

// One sold or favourited relic: "#{index}", the record's timestamp when it
// has one, then "[正面] {cleaned_text}" or "[负面] {cleaned_text}" per affix.
class RelicCard : public CardWidget {
    Q_OBJECT
  public:
    explicit RelicCard(const RelicRecord& record, QWidget* parent = nullptr);
};

}  // namespace tessera
