#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "support/xvfb_session.h"

namespace tessera::test {

// Windows programs under Wine on a throwaway Xvfb, in a throwaway Wine
// prefix whose Windows user is "玩家 一号": the profile and APPDATA then hold
// Chinese characters and a space, which no narrow path in a Western ANSI code
// page can name. Making the prefix takes about 17 s. The prefix's wineserver
// and the X server end with the session.
class WineSession : public XvfbSession {
  public:
    static constexpr char USER_NAME[] = "玩家 一号";

    WineSession(int width, int height);
    ~WineSession() override;

    // DISPLAY, the prefix and the user; no Qt platform of the build machine.
    QProcessEnvironment environment() const override;
    // The wine64 loader: a Windows program runs as `wine64 PROGRAM.exe ARGS`.
    static QString wine();
    // APPDATA of the Windows user, as a path of the build machine.
    std::filesystem::path appdata() const;
    // A path of the build machine as Windows programs see it (drive Z: is /).
    static QString windows_path(const std::filesystem::path& path);

  private:
    void _wineserver(const QStringList& args) const;

    QTemporaryDir dir_;
};

}  // namespace tessera::test
