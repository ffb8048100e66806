#include "core/relic_records/relic_record_file.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>

#include "core/utils/console.h"
#include "core/utils/paths.h"

namespace tessera {
namespace {

bool is_whole_affix(const Json& value) {
    if (!value.is_object()) {
        return false;
    }
    const auto cleaned = value.find("cleaned_text");
    const auto positive = value.find("is_positive");
    return cleaned != value.end() && cleaned->is_string() && positive != value.end() &&
           positive->is_boolean();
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
    JsonReadResult read = read_json_file(path);
    if (!read.ok()) {
        result.error = std::move(read.error);
        return result;
    }
    const Json& document = read.value;
    if (!document.is_array()) {
        result.error = "顶层不是JSON数组";
        return result;
    }
    int skipped = 0;
    for (const Json& value : document) {
        if (std::optional<RelicRecord> record = relic_record_from_json(value)) {
            result.records.push_back(std::move(*record));
        } else {
            ++skipped;
        }
    }
    if (skipped > 0) {
        result.error = std::to_string(skipped) + " 条记录格式不正确，已跳过";
    }
    return result;
}

std::string write_relic_records(const std::string& path, const std::vector<RelicRecord>& records) {
    Json array = Json::array();
    for (const RelicRecord& record : records) {
        array.push_back(relic_record_to_json(record));
    }
    return write_json_file(path, array);
}

RelicRecordFile::RelicRecordFile(std::string relative_path, std::string label)
    : relative_path_(std::move(relative_path)), label_(std::move(label)) {}

std::string RelicRecordFile::path() const {
    // Resolved at each use, so the folder is made again if it went missing.
    return get_user_data_path_or_report(relative_path_);
}

std::vector<RelicRecord> RelicRecordFile::load() const {
    RelicRecordsRead read = read_relic_records(path());
    if (!read.error.empty()) {
        console_line("加载" + label_ + "失败: " + read.error);
    }
    return std::move(read.records);
}

bool RelicRecordFile::save(const std::vector<RelicRecord>& records) const {
    const std::string error = write_relic_records(path(), records);
    if (!error.empty()) {
        console_line("保存" + label_ + "失败: " + error);
        return false;
    }
    return true;
}

}  // namespace tessera
