#pragma once

#include <QGroupBox>
#include <vector>

class QVBoxLayout;

namespace tessera {

// A titled box of relic cards under a "清空记录" button, scrolling once the
// cards are many. What the button clears is for the owner to say
// (clear_pressed); the box only holds the cards.
class RelicRecordsBox : public QGroupBox {
    Q_OBJECT
  public:
    explicit RelicRecordsBox(const QString& title, QWidget* parent = nullptr);

    enum class Place { TOP, BOTTOM };
    // Takes the card over.
    void add_card(QWidget* card, Place place);
    void clear_cards();
    int card_count() const;
    // Top to bottom.
    std::vector<QWidget*> cards() const;

  signals:
    void clear_pressed();

  private:
    QVBoxLayout* card_layout_ = nullptr;
};

}  // namespace tessera
