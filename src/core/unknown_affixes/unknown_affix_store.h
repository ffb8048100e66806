#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ocr_engine/low_confidence.h"
#include "core/preset_manager/relic_mode.h"
#include "core/utils/json_file.h"
#include "core/utils/result.h"

// The affix lines runs read but the vocabulary did not know well, kept for
// the player in the user data folder "data/unknown_affixes": per line
// "{id}.json" (its record) and "{id}.png" (its picture). The id stands for
// mode and text, so a line seen again updates its record instead of filling
// the folder. Only the newest MAX_ENTRIES are kept, also across restarts.
namespace tessera {

struct UnknownAffix {
    std::string id;
    std::string text;  // the read text, normalised as the corrector saw it
    RelicMode mode = RelicMode::NORMAL;
    std::string best_entry;
    double similarity = 0.0;
    std::string time;          // local time of the last sighting, "YYYY-mm-dd HH:MM:SS"
    std::int64_t seen_ms = 0;  // the same as milliseconds since the epoch; orders the list
    int count = 1;             // sightings

    bool operator==(const UnknownAffix&) const = default;
};

// The record as written to "{id}.json".
Json unknown_affix_to_json(const UnknownAffix& affix);
// A record read back; nothing when a field is missing or wrong, or the mode
// is unknown. The id is made from mode and text.
std::optional<UnknownAffix> unknown_affix_from_json(const Json& value);

// "{16 hex digits}" for a mode and a text.
std::string unknown_affix_id(RelicMode mode, const std::string& text);

// The store's folder below the application root. Creates nothing.
std::string user_unknown_affixes_folder();

class UnknownAffixStore {
  public:
    static constexpr std::size_t MAX_ENTRIES = 500;
    // Bounds for files read back: a record is a few hundred bytes, a line picture some kilobytes.
    static constexpr std::uintmax_t MAX_RECORD_BYTES = 64 * 1024;
    static constexpr std::uintmax_t MAX_IMAGE_BYTES = 4 * 1024 * 1024;

    // Loads the folder, dropping what is beyond the newest MAX_ENTRIES.
    explicit UnknownAffixStore(std::string folder);

    // The one store of a folder in this process, so that runs and the page
    // share its list and its bound.
    static std::shared_ptr<UnknownAffixStore> at(const std::string& folder);

    // Records a sighting. Never throws.
    Result<void> record(const LowConfidenceLine& line);

    // Adds a record made elsewhere (an import) with its PNG bytes; a record
    // already here under the same id keeps the newer sighting. One that fails
    // check_record_size is refused, nothing written.
    Result<void> merge(const UnknownAffix& affix, const std::string& png);
    // Fails when the record is too large to be read back (MAX_RECORD_BYTES).
    static Result<void> check_record_size(const UnknownAffix& affix);

    Result<void> remove(const std::string& id);

    // Newest first.
    std::vector<UnknownAffix> entries() const;
    // The PNG bytes of an entry's picture; empty when there is none.
    std::string image_png(const std::string& id) const;
    // Counts every change, for views that refresh only when needed.
    std::uint64_t revision() const;
    const std::string& folder() const { return folder_; }

  private:
    void _load();
    Result<void> _write_record(const UnknownAffix& affix);
    void _trim();
    void _remove_files(const std::string& id);
    std::string _path(const std::string& id, const char* extension) const;

    std::string folder_;
    mutable std::mutex mutex_;
    std::map<std::string, UnknownAffix> entries_;
    std::int64_t last_ms_ = 0;
    std::uint64_t revision_ = 0;
};

}  // namespace tessera
