#pragma once

#include <string>

#include "core/relic_records/relic_record.h"
#include "core/repo_cleaner/repo_cleaner.h"
#include "ui/run_thread.h"

namespace tessera {

// One cleaning run; the relics it leaves for the page come after the run.
class CleaningThread : public RunThread {
    Q_OBJECT
  public:
    // Arms the cleaner at once, so that a stop before the thread runs holds.
    CleaningThread(RepoCleaner& cleaner, RelicMode mode, CleaningAction action, int max_relics,
                   bool allow_favorited, bool require_double, CleaningPlan plan = {},
                   QObject* parent = nullptr);

  signals:
    void qualified_relic_signal(const tessera::RelicRecord& relic);
    // The counters, with each progress report.
    void stats_signal(const tessera::CleaningStats& stats);

  protected:
    RunOutcome _run(const LogCallback& log) override;

  private:
    RepoCleaner& cleaner_;
    RelicMode mode_;
    CleaningAction action_;
    int max_relics_;
    bool allow_favorited_;
    bool require_double_;
    CleaningPlan plan_;
};

}  // namespace tessera

Q_DECLARE_METATYPE(tessera::RelicRecord)
Q_DECLARE_METATYPE(tessera::CleaningStats)
