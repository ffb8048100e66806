#pragma once

#include <QString>
#include <QThread>
#include <string>

#include "core/relic_records/relic_record.h"

namespace tessera {

class RepoCleaner;

// One cleaning run on a thread of its own. It reaches the page only through
// its signals, delivered queued in the order emitted; finished_signal is last.
class CleaningThread : public QThread {
    Q_OBJECT
  public:
    CleaningThread(RepoCleaner& cleaner, std::string mode, std::string cleaning_mode,
                   int max_relics, bool allow_favorited, bool require_double,
                   QObject* parent = nullptr);

  signals:
    void log_signal(const QString& message, const QString& level);
    void qualified_relic_signal(const tessera::RelicRecord& relic);
    void finished_signal();

  protected:
    void run() override;

  private:
    RepoCleaner& cleaner_;
    std::string mode_;
    std::string cleaning_mode_;
    int max_relics_;
    bool allow_favorited_;
    bool require_double_;
};

}  // namespace tessera

Q_DECLARE_METATYPE(tessera::RelicRecord)
