#include "ui/components/relic_records_group.h"

#include "ui/components/relic_card.h"
#include "ui/widgets/message_box.h"

namespace tessera {
namespace {

QString title_for(CleaningAction action) {
    return action == CleaningAction::FAVORITE ? QStringLiteral("已收藏遗物词条")
                                              : QStringLiteral("已售出遗物词条");
}

}  // namespace

RelicRecordsGroup::RelicRecordsGroup(QWidget* parent)
    : RelicRecordsBox(title_for(CleaningAction::SELL), parent),
      sold_file_(REPO_SOLD_RELICS_FILE, "售出遗物"),
      favorited_file_(REPO_FAVORITED_RELICS_FILE, "收藏遗物") {
    connect(this, &RelicRecordsBox::clear_pressed, this, [this] {
        if (_confirm_clear())
            clear_records();
    });
    sold_ = sold_file_.load();
    favorited_ = favorited_file_.load();
    _show_list();
}

std::vector<RelicRecord>& RelicRecordsGroup::_list_for(CleaningAction action) {
    return action == CleaningAction::SELL ? sold_ : favorited_;
}

const std::vector<RelicRecord>& RelicRecordsGroup::records(CleaningAction action) const {
    return action == CleaningAction::SELL ? sold_ : favorited_;
}

void RelicRecordsGroup::set_cleaning_action(CleaningAction action) {
    action_ = action;
    clear_cards();
    setTitle(title_for(action_));
    _show_list();
}

void RelicRecordsGroup::clear_records() {
    clear_cards();
    sold_.clear();
    favorited_.clear();
}

bool RelicRecordsGroup::_confirm_clear() {
    return confirm(QStringLiteral("确认清空"),
                   QStringLiteral("确定要清空显示的遗物记录吗？记录文件保留到下次清理结束时才被替换。"),
                   this);
}

void RelicRecordsGroup::add_relic(CleaningAction action, const RelicRecord& relic) {
    if (action == action_) {
        _add_card(relic);
    }
    RelicRecord record = relic;
    record.timestamp = current_record_timestamp();
    _list_for(action).push_back(std::move(record));
}

bool RelicRecordsGroup::save_records(CleaningAction action) {
    RelicRecordFile& file = action == CleaningAction::SELL ? sold_file_ : favorited_file_;
    return bool(file.save(_list_for(action)));
}

std::vector<std::string> RelicRecordsGroup::notices() const {
    std::vector<std::string> notices;
    for (const RelicRecordFile* file : {&sold_file_, &favorited_file_}) {
        if (!file->notice().empty()) {
            notices.push_back(file->notice());
        }
    }
    return notices;
}

void RelicRecordsGroup::_show_list() {
    for (const RelicRecord& record : _list_for(action_)) {
        _add_card(record);
    }
}

void RelicRecordsGroup::_add_card(const RelicRecord& record) {
    const RelicCard::Kind kind =
        action_ == CleaningAction::SELL ? RelicCard::Kind::SOLD : RelicCard::Kind::FAVORITED;
    add_card(new RelicCard(record, kind), Place::BOTTOM);
}

}  // namespace tessera
