#include "ui/pages/shop_thread.h"

namespace tessera {

ShopThread::ShopThread(ShopAutomation& shop, ShopRunOptions options,
                       std::unique_ptr<SaveManager> save_store, QObject* parent)
    : RunThread("购买过程出错", parent), shop_(shop), save_store_(std::move(save_store)),
      options_(std::move(options)) {
    options_.save_manager = save_store_.get();
    qRegisterMetaType<ShopStats>();
    qRegisterMetaType<RelicRecord>();
    shop_.arm();
}

RunOutcome ShopThread::_run(const LogCallback& log) {
    _with_progress(shop_.run(), [&] {
        shop_.start_shopping(options_, log,
                             [this](const ShopStats& stats) { emit stats_signal(stats); });
    });
    for (const RelicRecord& relic : shop_.qualified_relics())
        emit qualified_relic_signal(relic);
    return shop_.outcome();
}

}  // namespace tessera
