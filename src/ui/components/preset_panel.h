#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "core/preset_manager/preset.h"
#include "core/preset_manager/relic_mode.h"

class QVBoxLayout;

namespace tessera {

class PresetCard;
class PresetEditDialog;
class PresetManager;

// What sets the shop page's preset panel apart from the repository page's.
// Texts hold "{name}" where the preset's name goes.
struct PresetPanelOptions {
    QString created_text;            // info bar "创建成功"
    QString updated_text;            // info bar "保存成功" after a dedicated edit
    QString delete_question;         // message box "确认删除"
    QString deleted_text;            // info bar "删除成功"
    QString blacklist_updated_text;  // info bar "保存成功" after a blacklist edit
    bool report_create_refusal = true;  // show "创建预设失败: {error}" when the store refuses
    bool rebuild_after_toggle = false;

    static PresetPanelOptions repository();
    static PresetPanelOptions shop();
};

// The preset list of one relic mode: the general preset, the dedicated
// presets in the store's order, "+ 创建专用预设" and, in the deep night mode,
// the blacklist. Every change goes through the store, and
// every change but an enable or disable rebuilds the list and (the blacklist
// excepted) emits presets_modified, for the page to pass on to the main window.
// A card marks the affixes that the vocabulary its edit dialog offers lacks.
//
// Info bars are shown on the info bar host (the page; the panel itself until
// one is set). Message boxes and the edit dialog are modal over the panel.
class PresetPanel : public QWidget {
    Q_OBJECT
  public:
    explicit PresetPanel(PresetManager& store, RelicMode mode = RelicMode::NORMAL,
                         PresetPanelOptions options = PresetPanelOptions::repository(),
                         QWidget* parent = nullptr);

    // Rebuilds the list for `mode`.
    void set_mode(RelicMode mode);
    // Rebuilds the list from the store for the current mode.
    void refresh();

    void set_info_bar_host(QWidget* host) { info_bar_host_ = host; }

    // Starts the action a card or the creation button starts.
    void edit_general_preset();
    void create_dedicated_preset();
    void edit_dedicated_preset(const QString& id);
    void delete_dedicated_preset(const QString& id);
    void toggle_dedicated_preset(const QString& id);
    void edit_blacklist();

  signals:
    void presets_modified();

  protected:
    // The modal steps, apart so that tests can play the user. _run_dialog runs
    // the edit dialog to its end; _confirm is true when the user accepts.
    virtual void _run_dialog(PresetEditDialog& dialog);
    virtual bool _confirm(const QString& title, const QString& text);
    virtual void _show_error(const QString& title, const QString& text);

  private:
    void _clear_list();
    // A card marking the preset's affixes that `vocabulary` lacks.
    PresetCard* _add_card(const Preset& preset, bool is_general,
                          const std::vector<std::string>& vocabulary);
    std::string _whitelist_type() const;
    std::optional<Preset> _find_dedicated(const QString& id) const;
    template <typename OnSaved>
    void _open_dialog(const std::string& preset_type, const std::optional<Preset>& preset,
                      bool is_general, OnSaved on_saved);
    void _after_change(const QString& title, const QString& text, bool announce);
    // Shows the failure when the store's last write failed; true then.
    bool _report_save_failure();

    PresetManager& store_;
    PresetPanelOptions options_;
    RelicMode mode_;
    QWidget* info_bar_host_ = nullptr;
    QVBoxLayout* list_layout_ = nullptr;
};

}  // namespace tessera
