#pragma once

#include <QString>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The few layout pieces every page, card and dialog is built from.
namespace tessera {

class CardWidget;

// A frameless scroll area whose content resizes with it and holds a vertical
// list with the given spacing, kept clear of the scroll bar. Returns the area;
// `layout` is the list.
QScrollArea* make_scroll_list(QVBoxLayout*& layout, int spacing);

// A card with the given inner margins and 8- or 12-pixel spacing.
CardWidget* make_card(QVBoxLayout*& layout, int horizontal_margin, int vertical_margin,
                      int spacing);

// A card with 20-pixel margins, 12-pixel spacing and a 16 pt bold title.
CardWidget* make_titled_card(QVBoxLayout*& layout, const QString& title);

// A label in the given point size, bold when asked.
QLabel* make_label(const QString& text, int point_size, bool bold = false,
                   const QString& family = {});

// A grey "Segoe UI" description line below a setting.
QLabel* make_description(const QString& text, const QString& colour = "#888888");

}  // namespace tessera
