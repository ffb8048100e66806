#include "ui/pages/cleaning_thread.h"

#include <exception>

#include "core/repo_cleaner/repo_cleaner.h"

namespace tessera {

CleaningThread::CleaningThread(RepoCleaner& cleaner, std::string mode, std::string cleaning_mode,
                               int max_relics, bool allow_favorited, bool require_double,
                               QObject* parent)
    : QThread(parent),
      cleaner_(cleaner),
      mode_(std::move(mode)),
      cleaning_mode_(std::move(cleaning_mode)),
      max_relics_(max_relics),
      allow_favorited_(allow_favorited),
      require_double_(require_double) {
    qRegisterMetaType<RelicRecord>();
}

void CleaningThread::run() {
    try {
        cleaner_.start_cleaning(mode_, cleaning_mode_, max_relics_, allow_favorited_,
                                require_double_,
                                [this](const std::string& message, const std::string& level) {
                                    emit log_signal(QString::fromStdString(message),
                                                    QString::fromStdString(level));
                                });
        for (const RelicRecord& relic : cleaner_.qualified_relics) {
            emit qualified_relic_signal(relic);
        }
    } catch (const std::exception& error) {
        emit log_signal(QStringLiteral("清理过程出错: %1").arg(QString::fromStdString(error.what())),
                        QStringLiteral("ERROR"));
    } catch (...) {
        emit log_signal(QStringLiteral("清理过程出错: 未知错误"), QStringLiteral("ERROR"));
    }
    emit finished_signal();
}

}  // namespace tessera
