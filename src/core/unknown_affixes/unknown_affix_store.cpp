#include "core/unknown_affixes/unknown_affix_store.h"

#include <QDateTime>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "core/utils/console.h"
#include "core/utils/image_file.h"
#include "core/utils/json_file.h"
#include "core/utils/path_text.h"
#include "core/utils/paths.h"
#include "platform/utf8.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

constexpr std::size_t ID_LENGTH = 16;

bool is_id(const std::string& text) {
    return text.size() == ID_LENGTH &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string local_time(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

}  // namespace

namespace {

// The end of the year 9999 in milliseconds since the epoch: any clock's
// reading fits, and the store's "one more than the newest" cannot overflow.
constexpr std::int64_t MAX_SEEN_MS = 253402300799999;

bool is_seen_ms(const Json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::uint64_t(MAX_SEEN_MS);
    return value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
           value.get<std::int64_t>() <= MAX_SEEN_MS;
}

}  // namespace

Json unknown_affix_to_json(const UnknownAffix& affix) {
    return Json{{"text", affix.text},
                {"mode", relic_mode_key(affix.mode)},
                {"best_entry", affix.best_entry},
                {"similarity", affix.similarity},
                {"time", affix.time},
                {"seen_ms", affix.seen_ms},
                {"count", affix.count}};
}

std::optional<UnknownAffix> unknown_affix_from_json(const Json& value) {
    if (!value.is_object())
        return std::nullopt;
    auto text = [&](const char* key) {
        const auto it = value.find(key);
        return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::optional<RelicMode> mode = relic_mode_from_key(text("mode"));
    UnknownAffix affix;
    affix.text = text("text");
    affix.best_entry = text("best_entry");
    affix.time = text("time");
    const auto similarity = value.find("similarity");
    const auto seen = value.find("seen_ms");
    const auto count = value.find("count");
    if (affix.text.empty() || !mode || affix.text.find('\n') != std::string::npos ||
        similarity == value.end() || !similarity->is_number() || seen == value.end() ||
        !is_seen_ms(*seen)) {
        return std::nullopt;
    }
    affix.mode = *mode;
    affix.similarity = std::clamp(similarity->get<double>(), 0.0, 1.0);
    affix.seen_ms = seen->get<std::int64_t>();
    // Counted up at each sighting, so kept well below the integer's end.
    affix.count = count != value.end() && count->is_number_integer()
                      ? int(std::clamp<std::int64_t>(count->get<std::int64_t>(), 1, 1000000000))
                      : 1;
    affix.id = unknown_affix_id(affix.mode, affix.text);
    return affix;
}

namespace {

bool newer(const UnknownAffix& a, const UnknownAffix& b) {
    return a.seen_ms != b.seen_ms ? a.seen_ms > b.seen_ms : a.id > b.id;
}

}  // namespace

std::string unknown_affix_id(RelicMode mode, const std::string& text) {
    // FNV-1a: stable across builds and platforms, unlike std::hash.
    std::uint64_t hash = 14695981039346656037ull;
    const std::string key = std::string(relic_mode_key(mode)) + '\n' + text;
    for (const unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char buf[ID_LENGTH + 1];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

std::string user_unknown_affixes_folder() {
    return get_app_root() + "/data/unknown_affixes";
}

UnknownAffixStore::UnknownAffixStore(std::string folder) : folder_(std::move(folder)) {
    _load();
}

std::shared_ptr<UnknownAffixStore> UnknownAffixStore::at(const std::string& folder) {
    static std::mutex registry_mutex;
    static std::map<std::string, std::weak_ptr<UnknownAffixStore>> registry;
    std::lock_guard guard(registry_mutex);
    if (auto store = registry[folder].lock())
        return store;
    auto store = std::make_shared<UnknownAffixStore>(folder);
    registry[folder] = store;
    return store;
}

std::string UnknownAffixStore::_path(const std::string& id, const char* extension) const {
    return folder_ + "/" + id + extension;
}

void UnknownAffixStore::_load() {
    std::error_code error;
    std::vector<fs::path> leftovers;
    std::vector<std::string> pictures;
    for (fs::directory_iterator it(path_from_utf8(folder_), error), end; !error && it != end;
         it.increment(error)) {
        const fs::path path = it->path();
        const std::string name = utf8_from_path(path.filename());
        const std::string stem = name.substr(0, std::min(name.size(), ID_LENGTH));
        if (!is_id(stem))
            continue;
        const std::string rest = name.substr(stem.size());
        if (rest == ".png") {
            pictures.push_back(stem);
            continue;
        }
        if (rest != ".json") {
            if (is_atomic_write_leftover(name, stem + ".json") ||
                is_atomic_write_leftover(name, stem + ".png")) {
                leftovers.push_back(path);
            }
            continue;
        }
        const Result<std::string> file = read_file_bounded(utf8_from_path(path), MAX_RECORD_BYTES);
        const Result<Json> json = file ? parse_json_text(*file) : Result<Json>::fail(file.error());
        std::optional<UnknownAffix> affix = json ? unknown_affix_from_json(*json) : std::nullopt;
        if (!affix || affix->id != stem) {
            // Left on disk: it may be the player's to repair.
            console_line("[警告] 未知词条记录已损坏，已跳过: " + utf8_from_path(path));
            continue;
        }
        last_ms_ = std::max(last_ms_, affix->seen_ms);
        entries_.emplace(stem, std::move(*affix));
    }
    for (const fs::path& path : leftovers) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    // A picture whose record is gone is no use to anyone.
    for (const std::string& id : pictures) {
        if (!entries_.count(id)) {
            std::error_code ignored;
            fs::remove(path_from_utf8(_path(id, ".png")), ignored);
        }
    }
    _trim();
}

void UnknownAffixStore::_trim() {
    if (entries_.size() <= MAX_ENTRIES)
        return;
    std::vector<const UnknownAffix*> list;
    for (const auto& [id, affix] : entries_)
        list.push_back(&affix);
    std::sort(list.begin(), list.end(),
              [](const UnknownAffix* a, const UnknownAffix* b) { return newer(*a, *b); });
    std::vector<std::string> dropped;
    for (std::size_t i = MAX_ENTRIES; i < list.size(); ++i)
        dropped.push_back(list[i]->id);
    for (const std::string& id : dropped) {
        _remove_files(id);
        entries_.erase(id);
    }
}

void UnknownAffixStore::_remove_files(const std::string& id) {
    std::error_code ignored;
    fs::remove(path_from_utf8(_path(id, ".json")), ignored);
    fs::remove(path_from_utf8(_path(id, ".png")), ignored);
}

Result<void> UnknownAffixStore::_write_record(const UnknownAffix& affix) {
    return write_json_file(_path(affix.id, ".json"), unknown_affix_to_json(affix));
}

Result<void> UnknownAffixStore::record(const LowConfidenceLine& line) {
    try {
        std::lock_guard guard(mutex_);
        if (Result<void> made = try_ensure_dir(folder_); !made)
            return made;
        const std::int64_t now =
            std::max<std::int64_t>(QDateTime::currentMSecsSinceEpoch(), last_ms_ + 1);  // strictly newer
        UnknownAffix affix;
        affix.id = unknown_affix_id(line.mode, line.text);
        affix.text = line.text;
        affix.mode = line.mode;
        affix.best_entry = line.best_entry;
        affix.similarity = line.similarity;
        affix.seen_ms = now;
        affix.time = local_time(now);
        const auto existing = entries_.find(affix.id);
        const bool has_picture =
            existing != entries_.end() && fs::exists(path_from_utf8(_path(affix.id, ".png")));
        if (existing != entries_.end())
            affix.count = existing->second.count + 1;
        // The first picture is kept: a sighting again costs one small write.
        if (!has_picture && !line.image.empty()) {
            if (Result<void> written = write_image_file(_path(affix.id, ".png"), line.image);
                !written) {
                return written;
            }
        }
        if (Result<void> written = _write_record(affix); !written)
            return written;
        last_ms_ = now;
        entries_[affix.id] = std::move(affix);
        _trim();
        ++revision_;
        return Result<void>::ok();
    } catch (const std::exception& error) {
        return Result<void>::fail(platform::sanitize_utf8(error.what()));
    }
}

Result<void> UnknownAffixStore::check_record_size(const UnknownAffix& affix) {
    // A record _load would not read back would be gone at the next start,
    // its picture deleted with it.
    if (dump_json(unknown_affix_to_json(affix)).size() > MAX_RECORD_BYTES)
        return Result<void>::fail("记录过大（超过 " + std::to_string(MAX_RECORD_BYTES / 1024) +
                                  " KiB）");
    return Result<void>::ok();
}

Result<void> UnknownAffixStore::merge(const UnknownAffix& affix, const std::string& png) {
    std::lock_guard guard(mutex_);
    if (Result<void> made = try_ensure_dir(folder_); !made)
        return made;
    const auto existing = entries_.find(affix.id);
    if (existing != entries_.end() && !newer(affix, existing->second))
        return Result<void>::ok();
    UnknownAffix kept = affix;
    if (existing != entries_.end())
        kept.count = std::max(kept.count, existing->second.count);
    if (Result<void> fits = check_record_size(kept); !fits)
        return fits;
    if (!png.empty()) {
        if (Result<void> written = write_file_atomically(_path(kept.id, ".png"), png); !written)
            return written;
    }
    if (Result<void> written = _write_record(kept); !written)
        return written;
    last_ms_ = std::max(last_ms_, kept.seen_ms);
    entries_[kept.id] = std::move(kept);
    _trim();
    ++revision_;
    return Result<void>::ok();
}

Result<void> UnknownAffixStore::remove(const std::string& id) {
    std::lock_guard guard(mutex_);
    if (!entries_.count(id))
        return Result<void>::ok();
    std::error_code error;
    fs::remove(path_from_utf8(_path(id, ".json")), error);
    if (error)
        return Result<void>::fail(platform::sanitize_utf8(error.message()));
    fs::remove(path_from_utf8(_path(id, ".png")),
               error);  // a picture left behind goes at the next load
    entries_.erase(id);
    ++revision_;
    return Result<void>::ok();
}

std::vector<UnknownAffix> UnknownAffixStore::entries() const {
    std::lock_guard guard(mutex_);
    std::vector<UnknownAffix> list;
    list.reserve(entries_.size());
    for (const auto& [id, affix] : entries_)
        list.push_back(affix);
    std::sort(list.begin(), list.end(), newer);
    return list;
}

std::string UnknownAffixStore::image_png(const std::string& id) const {
    if (!is_id(id))
        return "";
    return read_file_bounded(_path(id, ".png"), MAX_IMAGE_BYTES).value_or(std::string());
}

std::uint64_t UnknownAffixStore::revision() const {
    std::lock_guard guard(mutex_);
    return revision_;
}

}  // namespace tessera
