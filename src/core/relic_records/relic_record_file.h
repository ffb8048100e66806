#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/relic_records/relic_record.h"
#include "core/utils/json_file.h"
#include "core/utils/result.h"

// The relic record files: one JSON array of relic records, oldest first. The
// repository page keeps its sold and favourited relics in them, the shop page
// its qualified relics.
namespace tessera {

inline constexpr const char* REPO_SOLD_RELICS_FILE = "data/repo_sold_relics.json";
inline constexpr const char* REPO_FAVORITED_RELICS_FILE = "data/repo_favorited_relics.json";
inline constexpr const char* SHOP_QUALIFIED_RELICS_FILE = "data/shop_qualified_relics.json";

// Local time in the records' form: 2025-01-31T08:05:09.000123, with the dot
// and the microseconds left out at a whole second.
std::string format_record_timestamp(std::chrono::system_clock::time_point time);
std::string current_record_timestamp();

// Keys "timestamp", "index", "affixes", in that order.
Json relic_record_to_json(const RelicRecord& record);
// Absent unless `value` is an object with an integer "index" and an array
// "affixes" of objects that each carry a string "cleaned_text"; an affix's
// "is_positive", when present, must be a boolean (missing, it reads as true, as
// older shop records lack it). A missing or non-string "timestamp" reads as empty.
std::optional<RelicRecord> relic_record_from_json(const Json& value);

// The newest records a file keeps; older ones are dropped at the next write.
inline constexpr std::size_t MAX_RELIC_RECORDS = 5000;

struct RelicRecordsRead {
    std::vector<RelicRecord> records;  // every readable record, in file order
    std::vector<Json> unreadable;      // the records of the wrong form, as they stand
    std::string error;                 // what was refused or skipped; empty when nothing was
    bool refused = false;              // the file exists but gave no list at all
};

// A missing file is an empty list without error. A file that read_json_file
// refuses (too large, nested too deep, not JSON) or that is not an array gives
// no records; records of the wrong form are skipped and counted in `error`.
RelicRecordsRead read_relic_records(const std::string& path);
// Atomic write of the whole list.
Result<void> write_relic_records(const std::string& path, const std::vector<RelicRecord>& records);

// One record file below the user-data folder, named for the console lines
// "加载{label}失败: {error}" and "保存{label}失败: {error}".
//
// Nothing the player had is lost to a write: a file the reader refuses (torn
// by a hand edit, nested too deep, too large) is renamed aside to
// "{name}.damaged-{yyyyMMdd-HHmmss}" before the first write replaces it, and
// records of the wrong form in a readable file are written back unchanged,
// ahead of the readable ones, at every write: the program cannot show them,
// so it leaves them for the player to mend or delete.
class RelicRecordFile {
  public:
    RelicRecordFile(std::string relative_path, std::string label);

    // The readable records, the newest MAX_RELIC_RECORDS of them; problems go
    // to the console.
    std::vector<RelicRecord> load();
    // Replaces the file's content with the newest MAX_RELIC_RECORDS records;
    // a failure (its line, "保存{label}失败: ...", also on the console and in
    // notice()) leaves the file as it was. Moves a refused file aside first,
    // and writes nothing when that fails.
    Result<void> save(const std::vector<RelicRecord>& records);
    // For the player: what the last load or save did beyond the plain read or
    // write (a file refused or moved aside, old records dropped, a failed
    // write); empty when nothing.
    const std::string& notice() const { return notice_; }

    std::string path() const;

  private:
    Result<void> _move_refused_aside(const std::string& path);

    std::string relative_path_;
    std::string label_;
    bool checked_ = false;  // the file on disk was read since it was last refused
    bool refused_ = false;
    std::vector<Json> unreadable_;
    std::string notice_;
};

}  // namespace tessera
