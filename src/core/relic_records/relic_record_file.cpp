#include "core/relic_records/relic_record_file.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <utility>

#include "core/utils/console.h"
#include "core/utils/path_text.h"
#include "core/utils/paths.h"
#include "platform/utf8.h"

namespace tessera {
namespace {

bool is_whole_affix(const Json& value) {
    if (!value.is_object()) {
        return false;
    }
    const auto cleaned = value.find("cleaned_text");
    const auto positive = value.find("is_positive");
    return cleaned != value.end() && cleaned->is_string() &&
           (positive == value.end() || positive->is_boolean());
}

}  // namespace

std::string format_record_timestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<microseconds>(time.time_since_epoch());
    const auto whole = floor<seconds>(since_epoch);
    const long long micros = (since_epoch - whole).count();
    std::string text = QDateTime::fromSecsSinceEpoch(whole.count())
                           .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
                           .toStdString();
    if (micros != 0) {
        char fraction[32];
        std::snprintf(fraction, sizeof fraction, ".%06lld", micros);
        text += fraction;
    }
    return text;
}

std::string current_record_timestamp() {
    return format_record_timestamp(std::chrono::system_clock::now());
}

Json relic_record_to_json(const RelicRecord& record) {
    Json affixes = Json::array();
    for (const AffixRecord& affix : record.affixes) {
        affixes.push_back(affix_to_json(affix));
    }
    Json object = Json::object();
    object["timestamp"] = record.timestamp;
    object["index"] = record.index;
    object["affixes"] = std::move(affixes);
    return object;
}

std::optional<RelicRecord> relic_record_from_json(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto index = value.find("index");
    const auto affixes = value.find("affixes");
    if (index == value.end() || !index->is_number_integer() || affixes == value.end() ||
        !affixes->is_array()) {
        return std::nullopt;
    }
    const std::int64_t number = index->get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    RelicRecord record;
    record.index = int(number);
    const auto timestamp = value.find("timestamp");
    if (timestamp != value.end() && timestamp->is_string()) {
        record.timestamp = timestamp->get<std::string>();
    }
    for (const Json& affix : *affixes) {
        if (!is_whole_affix(affix)) {
            return std::nullopt;
        }
        record.affixes.push_back(affix_from_json(affix));
    }
    return record;
}

RelicRecordsRead read_relic_records(const std::string& path) {
    RelicRecordsRead result;
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        return result;
    }
    // The shared reader refuses files too large or nested too deep.
    Result<Json> read = read_json_file(path);
    if (!read) {
        result.error = read.error();
        result.refused = true;
        return result;
    }
    Json& document = *read;
    if (!document.is_array()) {
        result.error = "顶层不是JSON数组";
        result.refused = true;
        return result;
    }
    for (Json& value : document) {
        if (std::optional<RelicRecord> record = relic_record_from_json(value)) {
            result.records.push_back(std::move(*record));
        } else {
            result.unreadable.push_back(std::move(value));
        }
    }
    if (!result.unreadable.empty()) {
        result.error = std::to_string(result.unreadable.size()) + " 条记录格式不正确，未显示";
    }
    return result;
}

namespace {

Result<void> write_records(const std::string& path, const std::vector<Json>& kept,
                           std::vector<RelicRecord>::const_iterator begin,
                           std::vector<RelicRecord>::const_iterator end) {
    Json array = Json::array();
    for (const Json& value : kept) {
        array.push_back(value);
    }
    for (auto it = begin; it != end; ++it) {
        array.push_back(relic_record_to_json(*it));
    }
    return write_json_file(path, array);
}

}  // namespace

Result<void> write_relic_records(const std::string& path, const std::vector<RelicRecord>& records) {
    return write_records(path, {}, records.begin(), records.end());
}

RelicRecordFile::RelicRecordFile(std::string relative_path, std::string label)
    : relative_path_(std::move(relative_path)), label_(std::move(label)) {}

std::string RelicRecordFile::path() const {
    // Resolved at each use, so the folder is made again if it went missing.
    return get_user_data_path_or_report(relative_path_);
}

std::vector<RelicRecord> RelicRecordFile::load() {
    notice_.clear();
    RelicRecordsRead read = read_relic_records(path());
    if (!read.error.empty()) {
        console_line("加载" + label_ + "失败: " + read.error);
    }
    checked_ = true;
    refused_ = read.refused;
    unreadable_ = std::move(read.unreadable);
    if (refused_) {
        notice_ = label_ + "记录文件无法读取（" + read.error + "），保存新记录前会将其原样另存";
    } else if (!unreadable_.empty()) {
        notice_ = label_ + "记录文件中有 " + std::to_string(unreadable_.size()) +
                  " 条记录格式不正确，无法显示，保存时原样保留";
    }
    if (read.records.size() > MAX_RELIC_RECORDS) {
        const std::size_t dropped = read.records.size() - MAX_RELIC_RECORDS;
        read.records.erase(read.records.begin(), read.records.begin() + std::ptrdiff_t(dropped));
        notice_ = label_ + "记录超过 " + std::to_string(MAX_RELIC_RECORDS) + " 条，只保留最新的 " +
                  std::to_string(MAX_RELIC_RECORDS) + " 条，下次保存时删除最早的 " +
                  std::to_string(dropped) + " 条";
    }
    return std::move(read.records);
}

Result<void> RelicRecordFile::_move_refused_aside(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(
            std::filesystem::symlink_status(path_from_utf8(path), error))) {
        // Gone meanwhile, or no file of ours (a folder): the write then fails.
        return Result<void>::ok();
    }
    const std::string aside = damaged_file_name(path);
    std::filesystem::rename(path_from_utf8(path), path_from_utf8(aside), error);
    if (error) {
        return Result<void>::fail("无法另存无法读取的记录文件，未写入新记录: " +
                                  platform::sanitize_utf8(error.message()));
    }
    notice_ = label_ + "记录文件无法读取，已原样另存为 " + platform::sanitize_utf8(aside);
    console_line("[警告] " + notice_);
    return Result<void>::ok();
}

Result<void> RelicRecordFile::save(const std::vector<RelicRecord>& records) {
    notice_.clear();
    const std::string file = path();
    if (!checked_) {
        refused_ = read_relic_records(file).refused;
        checked_ = true;
    }
    if (refused_) {
        if (const Result<void> moved = _move_refused_aside(file); !moved) {
            notice_ = "保存" + label_ + "失败: " + moved.error();
            console_line(notice_);
            return Result<void>::fail(notice_);
        }
        refused_ = false;
    }
    const std::size_t dropped =
        records.size() > MAX_RELIC_RECORDS ? records.size() - MAX_RELIC_RECORDS : 0;
    const Result<void> written =
        write_records(file, unreadable_, records.begin() + std::ptrdiff_t(dropped), records.end());
    if (!written) {
        notice_ = "保存" + label_ + "失败: " + written.error();
        console_line(notice_);
        return Result<void>::fail(notice_);
    }
    if (dropped > 0) {
        const std::string dropped_line = label_ + "记录超过 " + std::to_string(MAX_RELIC_RECORDS) +
                                         " 条，已删除最早的 " + std::to_string(dropped) + " 条";
        notice_ = notice_.empty() ? dropped_line : notice_ + "；" + dropped_line;
        console_line("[信息] " + dropped_line);
    }
    return Result<void>::ok();
}

}  // namespace tessera
