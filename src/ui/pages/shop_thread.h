#pragma once

#include <QString>
#include <QThread>
#include <memory>

#include "core/relic_records/relic_record.h"
#include "core/save_manager/save_manager.h"
#include "core/shop_automation/shop_automation.h"
#include "ui/pages/cleaning_thread.h"  // the record's metatype

namespace tessera {

// One shop run on a thread of its own. It reaches the page only through its
// signals, delivered queued in the order emitted; the qualified relics come
// after the run has ended, and finished_signal is last.
class ShopThread : public QThread {
    Q_OBJECT
  public:
    // A save-load run restores through `save_store`, which lives as long as
    // the thread.
    ShopThread(ShopAutomation& shop, ShopRunOptions options,
               std::unique_ptr<SaveManager> save_store = {}, QObject* parent = nullptr);

  signals:
    void log_signal(const QString& message, const QString& level);
    void stats_signal(const tessera::ShopStats& stats);
    void qualified_relic_signal(const tessera::RelicRecord& relic);
    void finished_signal();

  protected:
    void run() override;

  private:
    ShopAutomation& shop_;
    std::unique_ptr<SaveManager> save_store_;
    ShopRunOptions options_;
};

}  // namespace tessera

Q_DECLARE_METATYPE(tessera::ShopStats)
