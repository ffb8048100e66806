#include "ui/pages/shop_thread.h"

#include <exception>

namespace tessera {

ShopThread::ShopThread(ShopAutomation& shop, ShopRunOptions options,
                       std::unique_ptr<SaveManager> save_store, QObject* parent)
    : QThread(parent), shop_(shop), save_store_(std::move(save_store)),
      options_(std::move(options)) {
    options_.save_manager = save_store_.get();
    qRegisterMetaType<ShopStats>();
    qRegisterMetaType<RelicRecord>();
}

void ShopThread::run() {
    try {
        shop_.start_shopping(
            options_,
            [this](const std::string& message, const std::string& level) {
                emit log_signal(QString::fromStdString(message), QString::fromStdString(level));
            },
            [this](const ShopStats& stats) { emit stats_signal(stats); });
        for (const RelicRecord& relic : shop_.qualified_relics)
            emit qualified_relic_signal(relic);
    } catch (const std::exception& error) {
        emit log_signal(QStringLiteral("购买过程出错: %1").arg(QString::fromStdString(error.what())),
                        QStringLiteral("ERROR"));
    } catch (...) {
        emit log_signal(QStringLiteral("购买过程出错: 未知错误"), QStringLiteral("ERROR"));
    }
    emit finished_signal();
}

}  // namespace tessera
