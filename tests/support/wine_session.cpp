#include "support/wine_session.h"

#include <QFileInfo>

namespace tessera::test {
namespace {

QString wine_tool(const QString& name) {
    const QString debian = "/usr/lib/wine/" + name;
    return QFileInfo(debian).isExecutable() ? debian : name;
}

}  // namespace

WineSession::WineSession(int width, int height) : XvfbSession(width, height) {
    if (!ok())
        return;
    QProcess boot;
    boot.setProcessEnvironment(environment());
    boot.setProcessChannelMode(QProcess::MergedChannels);
    boot.setChildProcessModifier(die_with_parent);
    boot.start(wine(), {"wineboot", "--init"});
    const bool booted = boot.waitForFinished(120000) && boot.exitCode() == 0;
    _wineserver({"-w"});
    if (!booted || !std::filesystem::is_directory(appdata())) {
        error_ = "Wine 前缀无法创建: " + boot.readAll().toStdString();
        display_.clear();
    }
}

WineSession::~WineSession() {
    _wineserver({"-k"});
}

void WineSession::_wineserver(const QStringList& args) const {
    QProcess server;
    server.setProcessEnvironment(environment());
    server.start(wine_tool("wineserver"), args);
    server.waitForFinished(60000);
}

QProcessEnvironment WineSession::environment() const {
    QProcessEnvironment env = XSession::environment();
    env.remove("QT_QPA_PLATFORM");  // a Windows Qt would look for that plugin
    env.remove("APPDATA");          // Wine's own, from the profile
    env.insert("WINEPREFIX", dir_.filePath("prefix"));
    env.insert("WINEDEBUG", "-all");
    // No Mono or Gecko: the first start would offer to download them.
    env.insert("WINEDLLOVERRIDES", "mscoree=;mshtml=");
    // Wine names the profile after the user; a Western locale gives the
    // ANSI code page 1252, which holds none of its characters.
    env.insert("USER", QString::fromUtf8(USER_NAME));
    env.insert("LOGNAME", QString::fromUtf8(USER_NAME));
    env.insert("LANG", "C.UTF-8");
    env.remove("LC_ALL");
    return env;
}

QString WineSession::wine() {
    return wine_tool("wine64");
}

std::filesystem::path WineSession::appdata() const {
    return std::filesystem::path(dir_.filePath("prefix").toStdString()) / "drive_c" / "users" /
           USER_NAME / "AppData" / "Roaming";
}

QString WineSession::windows_path(const std::filesystem::path& path) {
    return "Z:" +
           QString::fromStdString(std::filesystem::absolute(path).string()).replace('/', '\\');
}

}  // namespace tessera::test
