#pragma once

#include <QColor>
#include <QIcon>

namespace tessera {

// The icons the pages use, drawn as vector shapes so they stay crisp at any size.
enum class FluentIcon { SHOPPING_CART, FOLDER, SAVE, SETTING, INFO };

QIcon make_icon(FluentIcon icon, const QColor& color = QColor(0x33, 0x33, 0x33));

}  // namespace tessera
