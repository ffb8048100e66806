#include "ui/config.h"

#include <QApplication>
#include <QFont>

#include "ui/widgets/theme.h"

namespace tessera::config {

void apply_application_look(QApplication& app) {
    const QString segoe = QStringLiteral("Segoe UI");
    for (const char* alias :
         {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "System", "Default"}) {
        QFont::insertSubstitution(QString::fromLatin1(alias), segoe);
    }
    // Where neither Segoe UI nor Microsoft YaHei is installed (Linux), Chinese
    // text must still come from a CJK face rather than a glyph-by-glyph fallback.
    QFont::insertSubstitutions(
        segoe, {QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Noto Sans CJK SC")});

    // The family list and size go on the application font rather than into the
    // style sheet: a style-sheet font would override every heading's own size.
    QFont font(segoe, 9);
    font.setFamilies({segoe, QStringLiteral("Microsoft YaHei UI"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")});
    app.setFont(font);
    app.setStyleSheet(theme::style_sheet());
}

}  // namespace tessera::config
