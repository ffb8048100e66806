#include "ui/pages/preset_transfer_actions.h"

#include <QDateTime>
#include <QFileInfo>
#include <QWidget>
#include <filesystem>

#include "core/preset_transfer/preset_transfer.h"
#include "core/utils/console.h"
#include "core/utils/json_file.h"
#include "core/utils/path_text.h"
#include "core/utils/paths.h"
#include "platform/utf8.h"
#include "ui/widgets/info_bar.h"

namespace tessera {
namespace {

const QString JSON_FILTER = QStringLiteral("JSON 文件 (*.json);;所有文件 (*)");
const InfoBarOptions BAR_OPTIONS{Qt::Horizontal, true, InfoBarPosition::BOTTOM_RIGHT, 3000};

int affix_count(const std::optional<Preset>& preset) {
    return preset ? int(preset->affixes.size()) : 0;
}

// Two lines, one per relic mode, of what a presets file holds.
QString preset_summary(const PresetState& presets) {
    return QStringLiteral(
               "普通：通用预设 %1 条词条，专用预设 %2 个\n"
               "深夜：通用预设 %3 条词条，专用预设 %4 个，黑名单 %5 条词条")
        .arg(affix_count(presets.normal_general))
        .arg(presets.normal_dedicated.size())
        .arg(affix_count(presets.deepnight_general))
        .arg(presets.deepnight_dedicated.size())
        .arg(affix_count(presets.deepnight_blacklist));
}

QString current_presets_summary(const std::string& presets_path) {
    const Result<Json> read = read_json_file(presets_path);
    if (!read || !read->is_object())
        return QStringLiteral("（预设文件不存在或无法读取）");
    return preset_summary(presets_from_json(*read, nullptr));
}

}  // namespace

PresetTransferActions::PresetTransferActions(QWidget* host, Prompts prompts)
    : QObject(host), host_(host), prompts_(std::move(prompts)) {}

void PresetTransferActions::export_presets() {
    const std::string presets_path = get_user_data_path_or_report("data/presets.json");
    std::error_code exists_error;
    if (!std::filesystem::exists(path_from_utf8(presets_path), exists_error) && !exists_error) {
        _show_error(QStringLiteral("导出失败"), QStringLiteral("预设配置文件不存在"));
        return;
    }
    const QString proposed = QStringLiteral("presets_backup_%1.json")
                                 .arg(QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss"));
    const QString destination =
        prompts_.choose_save_file(QStringLiteral("导出预设配置"), proposed, JSON_FILTER);
    if (destination.isEmpty()) {
        return;
    }
    const Result<void> exported = tessera::export_presets(presets_path, destination.toStdString());
    if (!exported) {
        _show_error(
            QStringLiteral("导出失败"),
            QStringLiteral("导出预设配置失败: %1").arg(QString::fromStdString(exported.error())));
        return;
    }
    _show_success(QStringLiteral("导出成功"),
                  QStringLiteral("预设配置已导出到: %1").arg(QFileInfo(destination).fileName()));
}

void PresetTransferActions::import_presets() {
    const QString source = prompts_.choose_open_file(QStringLiteral("导入预设配置"), JSON_FILTER);
    if (source.isEmpty()) {
        return;
    }
    const std::string presets_path = get_user_data_path_or_report("data/presets.json");
    const PresetImport checked = read_preset_import(source.toStdString());
    if (checked.outcome != PresetImport::Outcome::READY) {
        _show_import_failure(checked);
        return;
    }
    const QString question =
        QStringLiteral(
            "导入会替换当前的全部预设，当前的预设文件另存为 presets.json.backup。\n\n"
            "当前预设：\n%1\n\n将导入（%2）：\n%3\n\n确定要导入吗？")
            .arg(current_presets_summary(presets_path), QFileInfo(source).fileName(),
                 preset_summary(checked.presets));
    if (!prompts_.confirm(QStringLiteral("确认导入预设"), question)) {
        return;
    }
    // The import replaces the backup before it writes the presets; should the
    // write then fail, the backup of the import before must still be there.
    namespace fs = std::filesystem;
    const fs::path backup = path_from_utf8(presets_path + ".backup");
    std::error_code error;
    const fs::file_status backup_status = fs::symlink_status(backup, error);
    fs::path kept;  // where that backup waits meanwhile; empty when there is none
    if (fs::is_regular_file(backup_status)) {
        kept = backup;
        kept += ".previous";
        for (int n = 2; fs::exists(fs::symlink_status(kept, error)); ++n) {
            kept = backup;
            kept += ".previous-" + std::to_string(n);
        }
        fs::rename(backup, kept, error);
        if (error) {
            _show_error(QStringLiteral("导入失败"),
                        QStringLiteral("导入预设配置失败: 无法保留原有的 presets.json.backup: %1")
                            .arg(QString::fromStdString(platform::sanitize_utf8(error.message()))));
            return;
        }
    }
    const PresetImport result = tessera::import_presets(source.toStdString(), presets_path);
    if (result.outcome != PresetImport::Outcome::IMPORTED) {
        if (!kept.empty()) {
            if (fs::rename(kept, backup, error); error) {
                console_line("[错误] 无法恢复原有的 presets.json.backup，它保留为 " +
                             utf8_from_path(kept) + ": " +
                             platform::sanitize_utf8(error.message()));
            }
        } else if (!fs::exists(backup_status)) {
            // The copy this import made, if it got so far.
            if (fs::remove(backup, error); error) {
                console_line("[警告] 无法删除这次导入留下的 presets.json.backup: " +
                             platform::sanitize_utf8(error.message()));
            }
        }
        _show_import_failure(result);
        return;
    }
    if (!kept.empty() && !fs::remove(kept, error) && error) {
        console_line("[警告] 无法删除旧的预设备份 " + utf8_from_path(kept) + ": " +
                     platform::sanitize_utf8(error.message()));
    }
    emit presets_imported();
    _show_success(QStringLiteral("导入成功"), QStringLiteral("预设配置已导入并生效"));
}

void PresetTransferActions::_show_import_failure(const PresetImport& result) {
    const QString detail = QString::fromStdString(result.detail);
    const QString failed = QStringLiteral("导入失败");
    switch (result.outcome) {
        case PresetImport::Outcome::NOT_JSON:
            _show_error(failed, QStringLiteral("配置文件格式错误: %1").arg(detail));
            return;
        case PresetImport::Outcome::MISSING_KEYS:
            _show_error(failed, QStringLiteral("配置文件格式不正确，缺少字段: %1").arg(detail));
            return;
        case PresetImport::Outcome::WRONG_TYPES:
            _show_error(failed, QStringLiteral("配置文件格式不正确，字段类型错误: %1").arg(detail));
            return;
        default:
            _show_error(failed, QStringLiteral("导入预设配置失败: %1").arg(detail));
            return;
    }
}

void PresetTransferActions::_show_success(const QString& title, const QString& content) {
    InfoBar::success(title, content, host_, BAR_OPTIONS);
}

void PresetTransferActions::_show_error(const QString& title, const QString& content) {
    InfoBar::error(title, content, host_, BAR_OPTIONS);
}

}  // namespace tessera
