#pragma once

class QCoreApplication;

namespace tessera {

// Loads Qt's own texts (file dialogs, standard buttons, edit menus) in
// Chinese, as the window is: the system's Chinese variant when it uses one,
// Simplified Chinese otherwise. Looks in "translations" beside the executable
// first (the Windows build ships them there), then in Qt's own folder (on
// Debian, qt6-translations-l10n). False when none was found: Qt then speaks
// English.
bool install_qt_translations(QCoreApplication& app);

}  // namespace tessera
