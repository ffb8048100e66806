#pragma once

#include <string>
#include <vector>

#include "core/relic_records/relic_record.h"
#include "core/relic_records/relic_record_file.h"
#include "ui/components/relic_records_box.h"

namespace tessera {

// The relics the last cleaning run sold or favourited, one list per cleaning
// mode ("sell", "favorite"), each kept in its record file. The group shows the
// list of one cleaning mode as relic cards, oldest at the top.
//
// Built, it loads both files and shows the sold list. The page then calls
// clear_records() at a run's start, add_relic() for each relic the run
// reports, save_records() when the run has ended, and set_cleaning_mode()
// when its selector changes. "清空记录" clears too, once the player confirms.
// Memory and files meet only in the constructor and save_records(): clearing
// never touches a file.
class RelicRecordsGroup : public RelicRecordsBox {
    Q_OBJECT
  public:
    explicit RelicRecordsGroup(QWidget* parent = nullptr);

    // Shows the list of `cleaning_mode` and titles the group for it. Any text
    // other than "sell" and "favorite" is ignored.
    void set_cleaning_mode(const std::string& cleaning_mode);
    const std::string& cleaning_mode() const { return cleaning_mode_; }

    // Empties both lists and the view.
    void clear_records();
    // Stamps the relic with the present time and files it under
    // `cleaning_mode`; its card (without the time) appears when that list is shown.
    void add_relic(const std::string& cleaning_mode, const RelicRecord& relic);
    // Writes the list of `cleaning_mode` over its file; false when that failed
    // (the list stays in memory, the console says why).
    bool save_records(const std::string& cleaning_mode);
    // For the page's log: what the last load or save of either file did beyond
    // the plain read or write (see RelicRecordFile::notice).
    std::vector<std::string> notices() const;

    const std::vector<RelicRecord>& records(const std::string& cleaning_mode) const;

  protected:
    // The question before "清空记录" clears, apart so that tests can answer it.
    virtual bool _confirm_clear();

  private:
    std::vector<RelicRecord>* _list_for(const std::string& cleaning_mode);
    void _show_list();
    void _add_card(const RelicRecord& record);

    RelicRecordFile sold_file_;
    RelicRecordFile favorited_file_;
    std::vector<RelicRecord> sold_;
    std::vector<RelicRecord> favorited_;
    std::string cleaning_mode_ = "sell";
};

}  // namespace tessera
