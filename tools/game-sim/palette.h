#pragma once

#include <QColor>

// Colours and picture sizes shared by the simulator and the icon generator, so
// the icons painted on a tile and the files the detector loads stay the same.
namespace tessera::sim {

inline const QColor SCREEN_BG(16, 14, 12);
inline const QColor PANEL_BG(30, 26, 22);
inline const QColor TILE_DARK(34, 30, 28);     // equipped, favourite, official
inline const QColor TILE_LIGHT(128, 116, 98);  // free relics
inline const QColor ICON_GOLD(226, 194, 122);
inline const QColor ICON_RIBBON(208, 72, 60);
inline const QColor ICON_RIBBON_LIGHT(242, 156, 140);
inline const QColor GOODS_ROW(38, 32, 26);
inline const QColor CURSOR(246, 236, 204);
inline const QColor MARK_FRAME(232, 142, 52);
inline const QColor TEXT(228, 222, 206);
inline const QColor TEXT_DIM(140, 134, 122);
inline const QColor TEXT_NEGATIVE(222, 110, 96);

// Icons are drawn for a 92-px cursor and sit in the tile's top corners.
inline constexpr int ICON_SIZE = 24;
inline constexpr int CURSOR_REFERENCE_WIDTH = 92;
// The relic goods' icon at the 1920 x 1080 reference scale; it must fit the
// 100-px icon region even after the 720p rounding.
inline constexpr int GOODS_ICON_SIZE = 80;

}  // namespace tessera::sim
