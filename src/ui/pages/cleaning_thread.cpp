#include "ui/pages/cleaning_thread.h"

#include "core/repo_cleaner/repo_cleaner.h"

namespace tessera {

CleaningThread::CleaningThread(RepoCleaner& cleaner, RelicMode mode, CleaningAction action,
                               int max_relics, bool allow_favorited, bool require_double,
                               CleaningPlan plan, QObject* parent)
    : RunThread("清理过程出错", parent),
      cleaner_(cleaner),
      mode_(mode),
      action_(action),
      max_relics_(max_relics),
      allow_favorited_(allow_favorited),
      require_double_(require_double),
      plan_(std::move(plan)) {
    qRegisterMetaType<RelicRecord>();
    qRegisterMetaType<CleaningStats>();
    cleaner_.arm();
}

RunOutcome CleaningThread::_run(const LogCallback& log) {
    _with_progress(
        cleaner_.run(),
        [&] {
            cleaner_.start_cleaning(mode_, action_, max_relics_, allow_favorited_, require_double_,
                                    log, plan_);
        },
        [this] { emit stats_signal(cleaner_.stats()); });
    for (const RelicRecord& relic : cleaner_.qualified_relics()) {
        emit qualified_relic_signal(relic);
    }
    return cleaner_.outcome();
}

}  // namespace tessera
