#include "ui/dialogs/affix_check_list.h"

#include <QSignalBlocker>
#include <algorithm>
#include <set>

#include "core/preset_manager/affix_groups.h"
#include "core/preset_manager/preset_vocabulary.h"
#include "ui/widgets/theme.h"

namespace tessera {
namespace {

constexpr int HEADER_ROLE = Qt::UserRole + 1;
constexpr int SEARCH_KEY_ROLE = Qt::UserRole + 2;

const QString UNKNOWN_TEXT = QStringLiteral("游戏中没有此词条");

// NFKC folds full-width digits and "＋" into ASCII, and "+" itself goes: a
// tier typed as the screen shows it, or without its plus, finds the entry.
QString search_key(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded().remove(QLatin1Char('+'));
}

}  // namespace

AffixCheckList::AffixCheckList(QWidget* parent) : QListWidget(parent) {}

void AffixCheckList::fill(const std::vector<std::string>& vocabulary,
                          const std::vector<std::string>& chosen) {
    const QSignalBlocker blocker(this);
    clear();
    const std::vector<std::string> unknown = affixes_missing_from(chosen, vocabulary);
    if (!unknown.empty()) {
        _add_header(UNKNOWN_TEXT, int(unknown.size()));
        for (const std::string& affix : unknown)
            _add_entry(affix, true, true);
    }
    const std::set<std::string> ticked(chosen.begin(), chosen.end());
    for (AffixGroup& group : group_affixes(vocabulary)) {
        // Ticked entries lead their group: the header still says what they
        // are, and a player checking a preset sees its choices under each
        // header without scrolling through the group.
        std::stable_partition(group.entries.begin(), group.entries.end(),
                              [&](const std::string& entry) { return ticked.count(entry) > 0; });
        _add_header(QString::fromStdString(group.name), int(group.entries.size()));
        for (const std::string& entry : group.entries)
            _add_entry(entry, ticked.count(entry) > 0, false);
    }
}

void AffixCheckList::_add_header(const QString& title, int entries) {
    auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(title).arg(entries), this);
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(HEADER_ROLE, true);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setForeground(theme::ACCENT);
}

void AffixCheckList::_add_entry(const std::string& text, bool ticked, bool unknown) {
    auto* item = new QListWidgetItem(QString::fromStdString(text), this);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    item->setData(SEARCH_KEY_ROLE, search_key(item->text()));
    if (unknown) {
        item->setForeground(theme::ERROR);
        item->setToolTip(UNKNOWN_TEXT + QStringLiteral("。取消勾选并保存即可将其从预设中删除。"));
    }
}

bool AffixCheckList::is_header(const QListWidgetItem* item) {
    return item->data(HEADER_ROLE).toBool();
}

int AffixCheckList::filter(const QString& text) {
    const QString needle = search_key(text);
    int shown = 0;
    QListWidgetItem* header = nullptr;
    bool header_shown = false;
    const auto close_group = [&] {
        if (header)
            header->setHidden(!header_shown);
    };
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        if (is_header(entry)) {
            close_group();
            header = entry;
            header_shown = false;
            continue;
        }
        const bool hidden = !entry->data(SEARCH_KEY_ROLE).toString().contains(needle);
        entry->setHidden(hidden);
        shown += hidden ? 0 : 1;
        header_shown = header_shown || !hidden;
    }
    close_group();
    return shown;
}

void AffixCheckList::set_visible_ticks(Qt::CheckState (*next)(Qt::CheckState)) {
    const QSignalBlocker blocker(this);
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        if (!is_header(entry) && !entry->isHidden())
            entry->setCheckState(next(entry->checkState()));
    }
}

int AffixCheckList::entry_count() const {
    int entries = 0;
    for (int row = 0; row < count(); ++row)
        entries += is_header(item(row)) ? 0 : 1;
    return entries;
}

int AffixCheckList::ticked_count() const {
    return int(ticked().size());
}

QStringList AffixCheckList::ticked() const {
    QStringList texts;
    for (int row = 0; row < count(); ++row) {
        const QListWidgetItem* entry = item(row);
        if (!is_header(entry) && entry->checkState() == Qt::Checked)
            texts << entry->text();
    }
    return texts;
}

}  // namespace tessera
