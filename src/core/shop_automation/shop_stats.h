#pragma once

#include <functional>
#include <vector>

#include "core/relic_records/relic_record.h"

namespace tessera {

// Counters of one shop run.
struct ShopStats {
    int total_purchased = 0;
    int qualified = 0;
    int unqualified = 0;
    int sold = 0;
    bool operator==(const ShopStats&) const = default;
};

using StatsCallback = std::function<void(const ShopStats& stats)>;

// What one shop run has bought and kept so far; each change the page should
// see goes out through `report`.
struct ShopTally {
    ShopStats stats;
    std::vector<RelicRecord> qualified;  // numbered by their place in the purchases
    StatsCallback report;

    void report_stats() const {
        if (report)
            report(stats);
    }
};

}  // namespace tessera
