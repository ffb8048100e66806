#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "core/relic_records/relic_record.h"
#include "core/run/run_context.h"
#include "core/settings/settings.h"
#include "core/utils/json_file.h"

// What the commands of tessera-run share: the stop on SIGINT and SIGTERM,
// the console log, the stop key and the closing result line.
namespace tessera {
class OCREngine;
}

namespace tessera::run_tool {

// SIGINT and SIGTERM clear `running` from now until the guard goes; the stop
// key does the same while it is held.
class StopGuard {
  public:
    StopGuard(std::atomic<bool>& running, const Settings& settings, const LogCallback& log);
    ~StopGuard();
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;

  private:
    struct Hold;
    Hold* hold_;
};

// The process-wide engine; absent, with a line on stderr, when it cannot be built.
OCREngine* load_engine();

// "[{level}] {message}" on the console.
LogCallback console_log();

// A whole decimal number, nothing else; absent otherwise.
std::optional<long long> parse_number(const std::string& text);

// [{"index", "affixes"}...] of the relics a run reports.
Json relics_to_json(const std::vector<RelicRecord>& relics);

// The last line: {"stats": ..., "qualified_relics": [...]}.
void print_result(Json stats, const std::vector<RelicRecord>& relics);

int run_clean(const std::vector<std::string>& args);
int run_shop(const std::vector<std::string>& args);

}  // namespace tessera::run_tool
