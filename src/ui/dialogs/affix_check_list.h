#pragma once

#include <QListWidget>
#include <QStringList>
#include <string>
#include <vector>

namespace tessera {

// The edit dialog's list of affixes: one checkable item per entry under a
// header per group (affix_group_of), headers neither selectable nor
// checkable. A preset's affixes that the vocabulary lacks come first under
// a header of their own, ticked and marked "游戏中没有此词条", so that the
// player sees them and can drop them by unticking.
class AffixCheckList : public QListWidget {
  public:
    explicit AffixCheckList(QWidget* parent = nullptr);

    // Replaces the items. Entries of `chosen` are ticked.
    void fill(const std::vector<std::string>& vocabulary, const std::vector<std::string>& chosen);

    static bool is_header(const QListWidgetItem* item);

    // Shows the entries that contain `text` (case, full-width digits and
    // "+" ignored) and the headers of their groups; the number shown.
    int filter(const QString& text);
    // Applies `next` to every entry not hidden by the filter.
    void set_visible_ticks(Qt::CheckState (*next)(Qt::CheckState));

    int entry_count() const;
    int ticked_count() const;
    // Texts of all ticked entries in list order, hidden ones included.
    QStringList ticked() const;

  private:
    void _add_header(const QString& title, int entries);
    void _add_entry(const std::string& text, bool ticked, bool unknown);
};

}  // namespace tessera
