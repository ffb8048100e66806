#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "core/repo_cleaner/cleaning_action.h"
#include "core/repo_cleaner/cleaning_preview.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessera {

// The list a cleaning preview found, grouped as the run would act on it:
// "将售出", "将收藏", "保留", "跳过". The relics a run would change are ticked;
// unticking one keeps it in the run started from here. The list can be
// exported as CSV or JSON. Closes with Accepted when the player starts the run.
class PreviewDialog : public QDialog {
    Q_OBJECT
  public:
    PreviewDialog(std::vector<PreviewEntry> entries, CleaningAction action,
                  QWidget* parent = nullptr);

    // The list with the player's ticks.
    const std::vector<PreviewEntry>& entries() const { return entries_; }
    QTreeWidget* tree() const { return tree_; }
    QLabel* summary() const { return summary_; }

  protected:
    // Where an export goes; empty when the player cancelled. Apart so that
    // tests can answer it.
    virtual QString _export_path(const QString& title, const QString& proposed,
                                 const QString& filter);
    virtual void _show_message(const QString& title, const QString& text, bool failed);

  private:
    void _build();
    QTreeWidgetItem* _add_entry(QTreeWidgetItem* group, std::size_t index);
    void _on_item_changed(QTreeWidgetItem* item, int column);
    void _update_summary();
    void _export(bool csv);

    std::vector<PreviewEntry> entries_;
    CleaningAction action_;
    QTreeWidget* tree_ = nullptr;
    QLabel* summary_ = nullptr;
};

}  // namespace tessera
