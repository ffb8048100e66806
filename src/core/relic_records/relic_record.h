#pragma once

#include <string>
#include <vector>

#include "core/ocr_engine/affix_classification.h"

namespace tessera {

// A relic a run reports (its running number and its affixes as classified),
// and, once a page has filed it, the local time it arrived.
struct RelicRecord {
    std::string timestamp;  // empty until the page files the record
    int index = 0;
    std::vector<AffixRecord> affixes;
};

}  // namespace tessera
