#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace tessera {

struct PresetImport;

// What the settings page's "导出预设" and "导入预设" do: choose the file, ask
// before an import replaces the presets, keep the backup of the import
// before until this one has succeeded, and tell how it went in an info bar.
class PresetTransferActions : public QObject {
    Q_OBJECT
  public:
    // The dialogs, the page's own, so that its tests can answer them.
    struct Prompts {
        std::function<QString(const QString& title, const QString& proposed, const QString& filter)>
            choose_save_file;
        std::function<QString(const QString& title, const QString& filter)> choose_open_file;
        // "取消" is the default answer.
        std::function<bool(const QString& title, const QString& text)> confirm;
    };

    // The info bars go to `host`, which owns the actions.
    PresetTransferActions(QWidget* host, Prompts prompts);

    void export_presets();
    void import_presets();

  signals:
    // The presets file was replaced by an import; the store must reload it.
    void presets_imported();

  private:
    void _show_import_failure(const PresetImport& result);
    void _show_success(const QString& title, const QString& content);
    void _show_error(const QString& title, const QString& content);

    QWidget* host_;
    Prompts prompts_;
};

}  // namespace tessera
