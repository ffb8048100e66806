#pragma once

#include <string>

namespace tessera {

struct RelicCountParse {
    enum class Status { Ok, NoDigits, Invalid };
    Status status = Status::NoDigits;
    int count = 0;
    std::string error;  // set when Invalid
};

// The first run of decimal digits in `text` (any Unicode decimal digit, so
// full-width ones count too): "12/300" gives 12.
RelicCountParse parse_relic_count(const std::string& text);

}  // namespace tessera
