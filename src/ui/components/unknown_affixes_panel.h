#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/unknown_affixes/unknown_affix_store.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessera {

// The "未知词条" list: the affix lines runs read that the vocabulary matched
// below 85 % or not at all, newest first, each with its picture, its read
// text (editable), the nearest entry and how often it was seen. The player
// adds a text to the user vocabulary of its mode or removes the line, and
// exports or imports vocabularies and list in one file.
class UnknownAffixesPanel : public QWidget {
    Q_OBJECT
  public:
    // Without a store the panel shows the player's own.
    explicit UnknownAffixesPanel(std::shared_ptr<UnknownAffixStore> store = nullptr,
                                 QWidget* parent = nullptr);

    // Rebuilds the list when the store changed since the last build.
    void refresh();
    // Both return the error text for the player, empty on success.
    QString export_to(const QString& path);
    QString import_from(const QString& path);

    int card_count() const { return int(cards_.size()); }
    QLineEdit* text_edit(int card) const { return cards_.at(card).text; }
    QPushButton* add_button(int card) const { return cards_.at(card).add; }
    QPushButton* remove_button(int card) const { return cards_.at(card).remove; }
    QLabel* picture(int card) const { return cards_.at(card).picture; }
    QLabel* summary() const { return summary_; }

  signals:
    // An entry went into a user vocabulary.
    void vocabulary_changed();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Card {
        std::string id;
        QLabel* picture;
        QLineEdit* text;
        QPushButton* add;
        QPushButton* remove;
    };

    void _rebuild();
    QWidget* _build_card(const UnknownAffix& affix);
    void _add_to_vocabulary(const std::string& id, RelicMode mode, const QString& text);
    void _remove(const std::string& id);
    void _export_clicked();
    void _import_clicked();

    std::shared_ptr<UnknownAffixStore> store_;
    QLabel* summary_ = nullptr;
    QLabel* empty_note_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    std::vector<Card> cards_;
    std::uint64_t shown_revision_ = 0;
    bool built_ = false;
};

}  // namespace tessera
