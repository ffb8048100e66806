#pragma once

#include <memory>

#include "core/relic_records/relic_record.h"
#include "core/save_manager/save_manager.h"
#include "core/shop_automation/shop_automation.h"
#include "ui/pages/cleaning_thread.h"  // the record's metatype
#include "ui/run_thread.h"

namespace tessera {

// One shop run; the qualified relics come after the run has ended.
class ShopThread : public RunThread {
    Q_OBJECT
  public:
    // A save-load run restores through `save_store`, which lives as long as
    // the thread. Arms the shop at once, so that a stop before the thread
    // runs holds.
    ShopThread(ShopAutomation& shop, ShopRunOptions options,
               std::unique_ptr<SaveManager> save_store = {}, QObject* parent = nullptr);

  signals:
    void stats_signal(const tessera::ShopStats& stats);
    void qualified_relic_signal(const tessera::RelicRecord& relic);

  protected:
    RunOutcome _run(const LogCallback& log) override;

  private:
    ShopAutomation& shop_;
    std::unique_ptr<SaveManager> save_store_;
    ShopRunOptions options_;
};

}  // namespace tessera

Q_DECLARE_METATYPE(tessera::ShopStats)
