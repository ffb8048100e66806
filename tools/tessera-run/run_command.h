#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "core/relic_records/relic_record.h"
#include "core/run/run_context.h"
#include "core/run/run_outcome.h"
#include "core/settings/settings.h"
#include "core/utils/json_file.h"

// What the commands of tessera-run share: the stop on SIGINT and SIGTERM,
// the console log, the stop key and the closing result line.
namespace tessera {
class OCREngine;
}

namespace tessera::run_tool {

// SIGINT and SIGTERM from now on only ask for a stop, which StopGuard hands
// to the run; the first thing the tool does.
void install_stop_signals();

// SIGINT, SIGTERM and the stop key, taken before anything slow is loaded so
// that no stop is lost: a stop before the run exists is kept and given to it
// when it is attached; from then on every stop clears its running flag.
class StopGuard {
  public:
    StopGuard(const Settings& settings, const LogCallback& log);
    ~StopGuard();
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;

    // `running` belongs to an armed run; a stop that came already clears it.
    void attach(std::atomic<bool>& running);

  private:
    struct Hold;
    Hold* hold_;
};

// The process-wide engine; absent, with a line on stderr and the failed
// result line, when it cannot be built.
OCREngine* load_engine(Json empty_stats);

// "[{level}] {message}" on the console, and so in the log file: for the
// tool's own lines. A run is given no callback: it prints the same lines
// itself and hands them to the log file once.
LogCallback console_log();

// A whole decimal number, nothing else; absent otherwise.
std::optional<long long> parse_number(const std::string& text);

// [{"index", "affixes"}...] of the relics a run reports.
Json relics_to_json(const std::vector<RelicRecord>& relics);

// The last line, whatever the outcome:
// {"outcome": {"kind", "reason"}, "stats": ..., "qualified_relics": [...]},
// and "preview": [...] after a preview (`preview` as preview_to_json gives it).
void print_result(const RunOutcome& outcome, Json stats, const std::vector<RelicRecord>& relics,
                  std::optional<Json> preview = std::nullopt);
// True, with the refusal said and the result line printed, when a run no
// preset protects was asked for without --sell-everything.
bool refuses_selling_everything(bool would_sell_everything, bool sell_everything_asked,
                                const LogCallback& log, Json empty_stats);

// The exit status of a run that ended this way: 1 when it failed, else 0.
int exit_status(const RunOutcome& outcome);

int run_clean(const std::vector<std::string>& args);
int run_shop(const std::vector<std::string>& args);

}  // namespace tessera::run_tool
