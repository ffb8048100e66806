#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <string>

#include "game.h"
#include "layout.h"

namespace tessera::sim {

// The pictures the simulator paints from: the same files the bot matches
// against, unless the scenario names its own.
struct Assets {
    QImage cup;
    QImage bookmark;
    QImage relic_goods;
    QString font;

    // Empty string on success, else what is missing.
    std::string load(const QString& data_dir, const QString& font_family,
                     const PictureFiles& scenario_pictures = {});
};

// Paints one frame of the game at the painter's device size. Every position is
// a reference position scaled per axis, as the bot scales it.
class FramePainter {
  public:
    FramePainter(QPainter& painter, QSize client, const Assets& assets);
    void paint(const Game& game);

  private:
    // --- shared helpers (paint_common.cpp) ---
    QRect r(const RefRegion& region) const { return s_.rect(region); }
    QRect r(double x, double y, double w, double h) const { return s_.rect(x, y, w, h); }
    QFont font(double ref_px, int weight = QFont::Medium) const;
    void text(const QRect& rect, const QString& text, double ref_px, QColor colour,
              int flags = Qt::AlignCenter, int weight = QFont::Medium);
    void panel(const QRect& rect, QColor fill, QColor border);
    void background(QColor top, QColor bottom);
    void hints(const QString& line);
    // An image scaled to `rect`, smoothly.
    void image(const QRect& rect, const QImage& picture);

    // --- relic ritual screen (paint_ritual.cpp) ---
    void ritual(const Game& game);
    void ritual_tabs(const Game& game);
    void ritual_grid(const Game& game);
    void ritual_details(const Game& game);
    void affix_lines(const Relic& relic, int x_start,
                     const std::array<std::array<int, 2>, 6>& spans, double px);
    void filter_dialog(const Game& game);
    void sort_dialog();
    void sell_confirm(const Game& game);
    QImage tile_picture(const Relic& relic, QSize size) const;

    // --- merchant (paint_merchant.cpp) ---
    void merchant(const Game& game);
    void goods_list(const Game& game);
    void goods_icon(const QRect& rect, int row, int column, bool relic_row);
    void purchase_dialog(const Game& game);
    void purchase_results(const Game& game);

    // --- title, world, menus (paint_system.cpp) ---
    void title(const Game& game);
    void loading();
    void world(const Game& game);
    void menu(const Game& game);
    void pause(const Game& game);

    QPainter& p_;
    Scaler s_;
    const Assets& assets_;
};

}  // namespace tessera::sim
