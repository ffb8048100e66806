#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "core/preset_manager/preset.h"

class QLabel;

namespace tessera {

class AffixCheckList;
class LineEdit;

// Picks a preset's affixes from the editing vocabulary and, for a dedicated
// preset, its name. Never touches the preset store: the outcome leaves only
// through preset_saved, emitted while the dialog is still open, so the opener
// updates the store before the dialog closes.
//
// With `preset` the dialog edits it: its affixes ticked, each at the top of
// its group, and those the vocabulary lacks listed first, marked, to keep or
// untick; without, it creates one. `is_general` (general presets and the
// blacklist) drops the name field. "保存" and a close by the window frame save after
// their checks; "取消" and Escape close without a word.
class PresetEditDialog : public QDialog {
    Q_OBJECT
  public:
    PresetEditDialog(const std::vector<std::string>& vocabulary,
                     const std::optional<Preset>& preset, bool is_general,
                     QWidget* parent = nullptr);

    // Texts of all ticked items in list order, hidden ones included.
    QStringList get_selected_affixes() const;

    // Closes as "保存", "取消" and Escape do, without the frame-close checks.
    void done(int result) override;

    LineEdit* name_edit() const { return name_edit_; }  // null for a general preset
    LineEdit* search_edit() const { return search_edit_; }
    AffixCheckList* affix_list() const { return list_; }
    QLabel* count_label() const { return count_label_; }
    QLabel* total_label() const { return total_label_; }
    QLabel* no_match_label() const { return no_match_label_; }

  signals:
    // id: the edited record's "id", empty when creating; name: "通用预设" for
    // a general preset.
    void preset_saved(const QString& id, const QString& name, const QStringList& affixes);

  protected:
    void closeEvent(QCloseEvent* event) override;

    // The modal questions, apart so that tests can answer them. _confirm is
    // true when the user accepts.
    virtual bool _confirm(const QString& title, const QString& text);
    virtual void _show_error(const QString& title, const QString& text);

  private:
    void _build_ui();
    void _apply_search(const QString& text);
    // "词条列表 (...)": how many entries the search shows out of all.
    void _show_total(int shown);
    void _set_visible_ticks(Qt::CheckState (*next)(Qt::CheckState));
    void _update_count();
    QString _entered_name() const;
    void _save();
    void _emit_saved();

    std::string preset_id_;
    bool is_general_;
    bool is_blacklist_;
    int total_ = 0;
    bool finishing_ = false;  // a close through done(), not by the window frame
    LineEdit* name_edit_ = nullptr;
    LineEdit* search_edit_ = nullptr;
    AffixCheckList* list_ = nullptr;
    QLabel* count_label_ = nullptr;
    QLabel* total_label_ = nullptr;
    QLabel* no_match_label_ = nullptr;
};

}  // namespace tessera
