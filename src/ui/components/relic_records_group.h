#pragma once

#include <string>
#include <vector>

#include "core/relic_records/relic_record.h"
#include "core/relic_records/relic_record_file.h"
#include "core/repo_cleaner/cleaning_action.h"
#include "ui/components/relic_records_box.h"

namespace tessera {

// The relics the last cleaning run sold or favourited, one list per cleaning
// action (sell, favourite), each kept in its record file. The group shows the
// list of one cleaning mode as relic cards, oldest at the top.
//
// Built, it loads both files and shows the sold list. The page then calls
// clear_records() at a run's start, add_relic() for each relic the run
// reports, save_records() when the run has ended, and set_cleaning_action()
// when its selector changes. "清空记录" clears too, once the player confirms.
// Memory and files meet only in the constructor and save_records(): clearing
// never touches a file.
class RelicRecordsGroup : public RelicRecordsBox {
    Q_OBJECT
  public:
    explicit RelicRecordsGroup(QWidget* parent = nullptr);

    // Shows the list of `action` and titles the group for it.
    void set_cleaning_action(CleaningAction action);
    CleaningAction cleaning_action() const { return action_; }

    // Empties both lists and the view.
    void clear_records();
    // Stamps the relic with the present time and files it under
    // `action`; its card (without the time) appears when that list is shown.
    void add_relic(CleaningAction action, const RelicRecord& relic);
    // Writes the list of `action` over its file; false when that failed
    // (the list stays in memory, the console says why).
    bool save_records(CleaningAction action);
    // For the page's log: what the last load or save of either file did beyond
    // the plain read or write (see RelicRecordFile::notice).
    std::vector<std::string> notices() const;

    const std::vector<RelicRecord>& records(CleaningAction action) const;

  protected:
    // The question before "清空记录" clears, apart so that tests can answer it.
    virtual bool _confirm_clear();

  private:
    std::vector<RelicRecord>& _list_for(CleaningAction action);
    void _show_list();
    void _add_card(const RelicRecord& record);

    RelicRecordFile sold_file_;
    RelicRecordFile favorited_file_;
    std::vector<RelicRecord> sold_;
    std::vector<RelicRecord> favorited_;
    CleaningAction action_ = CleaningAction::SELL;
};

}  // namespace tessera
