#pragma once

#include <QString>
#include <QWidget>
#include <span>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tessera {

// One counter of a run page's dashboard.
struct DashboardCounter {
    const char* title;   // "合格"
    const char* key;     // "qualified", the name callers and tests look it up by
    const char* colour;  // of its title and value
};

// The "仪表盘" tab of both run pages: a row of counter cards, each a title
// at 11 pt over its value at 20 pt bold (from "0"), above the page's records
// list, which takes the rest of the height; a note may stand between them.
class RunDashboard : public QWidget {
    Q_OBJECT
  public:
    RunDashboard(std::span<const DashboardCounter> counters, QWidget* records,
                 QWidget* parent = nullptr);

    // A grey, wrapped line between the counters and the records.
    QLabel* add_note(const QString& text);
    // The value label of the counter `key`; nullptr for a key it does not show.
    QLabel* stat_label(const std::string& key) const;
    // The values, one per counter in the order they were given.
    void show_values(std::span<const int> values);

  private:
    std::vector<std::string> keys_;
    std::vector<QLabel*> values_;
    QVBoxLayout* layout_;
};

}  // namespace tessera
