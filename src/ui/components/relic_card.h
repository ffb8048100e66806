#pragma once

#include <QString>
#include <string>

#include "core/relic_records/relic_record.h"
#include "ui/widgets/card_widget.h"

namespace tessera {

// A record's time as the player reads it: local date and time to the second
// ("2025-01-31 08:05:09"); a text that is no record time stays as it is.
QString display_record_time(const std::string& timestamp);

// One sold or favourited relic: "#{index}", the record's time when it has one,
// then its affixes. A favourited relic shows "[正面] {cleaned_text}" or
// "[负面] {cleaned_text}" in green or red; a sold one is marked "已售出" and
// lists its affixes in grey, as it is no longer the player's.
class RelicCard : public CardWidget {
    Q_OBJECT
  public:
    enum class Kind { FAVORITED, SOLD };
    explicit RelicCard(const RelicRecord& record, Kind kind = Kind::FAVORITED,
                       QWidget* parent = nullptr);
};

}  // namespace tessera
