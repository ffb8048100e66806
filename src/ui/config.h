#pragma once

#include <QSize>

class QApplication;

// The window's fixed facts and the application-wide look.
namespace tessera::config {

inline constexpr char WINDOW_TITLE[] = "Tessera Bot v2.0.0";
inline constexpr QSize INITIAL_SIZE{1200, 750};
// Wide enough for the longest toolbar (the shop's in save-load mode) without
// controls overlapping, and small enough for a 1366 x 768 screen.
inline constexpr QSize MINIMUM_SIZE{1180, 640};

// Default font "Segoe UI" 9 pt (with its Windows aliases and the CJK fallback
// a Linux desktop needs) and the widget layer's style sheet.
void apply_application_look(QApplication& app);

}  // namespace tessera::config
