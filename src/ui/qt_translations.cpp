#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/utils/console.h"
#include "core/utils/executable_dir.h"

namespace tessera {
namespace {

QLocale chinese_locale() {
    for (const QString& language : QLocale::system().uiLanguages()) {
        if (language.startsWith(QLatin1String("zh")))
            return QLocale(language);
    }
    return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
}

}  // namespace

bool install_qt_translations(QCoreApplication& app) {
    const QLocale locale = chinese_locale();
    const QString beside_executable =
        QString::fromStdString((executable_dir() / "translations").string());
    for (const QString& folder :
         {beside_executable, QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            app.installTranslator(translator);
            return true;
        }
        delete translator;
    }
    console_line("[警告] 未找到 Qt 的中文翻译，对话框的标准按钮将显示英文");
    return false;
}

}  // namespace tessera
