#include "core/preset_transfer/preset_transfer.h"

#include <QFile>
#include <filesystem>

#include "core/preset_manager/preset_file.h"
#include "core/utils/json_file.h"
#include "core/utils/path_text.h"

namespace tessera {
namespace {

const char* const PRESET_FILE_KEYS[] = {"version",
                                        "normal_general",
                                        "deepnight_general",
                                        "normal_dedicated",
                                        "deepnight_whitelist_dedicated",
                                        "deepnight_blacklist"};

std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        joined += (joined.empty() ? "" : ", ") + part;
    }
    return joined;
}

std::string read_bytes(const std::string& path, QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return file.errorString().toStdString();
    }
    bytes = file.readAll();
    return "";
}

PresetImport outcome_of(PresetImport::Outcome outcome, std::string detail) {
    PresetImport result;
    result.outcome = outcome;
    result.detail = std::move(detail);
    return result;
}

}  // namespace

Result<void> export_presets(const std::string& presets_path, const std::string& destination) {
    QByteArray bytes;
    if (std::string error = read_bytes(presets_path, bytes); !error.empty()) {
        return Result<void>::fail(error);
    }
    if (Result<void> written = write_file_atomically(destination, bytes.toStdString()); !written) {
        return written;
    }
    std::error_code error;
    std::filesystem::last_write_time(
        path_from_utf8(destination),
        std::filesystem::last_write_time(path_from_utf8(presets_path), error), error);
    if (error) {
        return Result<void>::fail(error.message());
    }
    return Result<void>::ok();
}

PresetImport read_preset_import(const std::string& source) {
    // Read and parsed in two steps: a file that is no JSON is told apart
    // from one that could not be read.
    const Result<std::string> bytes = read_file_bounded(source, MAX_JSON_FILE_BYTES);
    if (!bytes) {
        return outcome_of(PresetImport::Outcome::FAILED, bytes.error());
    }
    Result<Json> read = parse_json_text(*bytes);
    if (!read) {
        return outcome_of(PresetImport::Outcome::NOT_JSON, read.error());
    }
    if (!read->is_object()) {
        return outcome_of(PresetImport::Outcome::MISSING_KEYS,
                          join({std::begin(PRESET_FILE_KEYS), std::end(PRESET_FILE_KEYS)}));
    }
    std::vector<std::string> missing;
    for (const char* key : PRESET_FILE_KEYS) {
        if (!read->contains(key)) {
            missing.push_back(key);
        }
    }
    if (!missing.empty()) {
        return outcome_of(PresetImport::Outcome::MISSING_KEYS, join(missing));
    }
    if (const auto wrong = wrongly_typed_preset_keys(*read); !wrong.empty()) {
        return outcome_of(PresetImport::Outcome::WRONG_TYPES, join(wrong));
    }
    PresetImport ready = outcome_of(PresetImport::Outcome::READY, "");
    ready.presets = presets_from_json(*read, nullptr);
    return ready;
}

PresetImport import_presets(const std::string& source, const std::string& presets_path) {
    PresetImport checked = read_preset_import(source);
    if (checked.outcome != PresetImport::Outcome::READY) {
        return checked;
    }
    std::error_code exists_error;
    if (std::filesystem::exists(path_from_utf8(presets_path), exists_error) || exists_error) {
        QByteArray previous;
        std::string error = read_bytes(presets_path, previous);
        if (error.empty()) {
            error = write_file_atomically(presets_path + ".backup", previous.toStdString()).error();
        }
        if (!error.empty()) {
            return outcome_of(PresetImport::Outcome::FAILED, error);
        }
    }
    // What the store itself would write: keys the format does not know, and
    // whatever they hold, stay out of the user's presets.
    if (Result<void> written = write_json_file(presets_path, presets_to_json(checked.presets));
        !written) {
        return outcome_of(PresetImport::Outcome::FAILED, written.error());
    }
    checked.outcome = PresetImport::Outcome::IMPORTED;
    return checked;
}

}  // namespace tessera
