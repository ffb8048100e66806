#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QStringList>
#include <csignal>

#include "core/utils/console.h"
#include "core/utils/json_file.h"
#include "core/utils/log_file.h"
#include "core/utils/paths.h"
#include "ui/application.h"
#include "ui/main_window.h"

namespace {

// The texts a page shows: labels, buttons and the entries of its lists.
tessera::Json page_texts(const QWidget& page) {
    tessera::Json texts = tessera::Json::array();
    const auto add = [&](const QString& text) {
        if (!text.trimmed().isEmpty())
            texts.push_back(text.toStdString());
    };
    for (const QLabel* label : page.findChildren<QLabel*>())
        add(label->text());
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>())
        add(button->text());
    for (const QComboBox* box : page.findChildren<QComboBox*>()) {
        for (int i = 0; i < box->count(); ++i)
            add(box->itemText(i));
    }
    return texts;
}

// --page-tour FOLDER: opens every page in turn, writes a picture of the
// window with it (<page>.png) and the texts it shows (pages.json) into
// FOLDER, and quits, without the first-start notice. For builds that no one
// clicks through, such as the Windows release under Wine.
int page_tour(tessera::Application& application, const QString& folder) {
    application.initialize();
    tessera::MainWindow& window = *application.window();
    window.show();
    const auto* stack = window.findChild<QStackedWidget*>();
    if (stack == nullptr || !QDir().mkpath(folder)) {
        tessera::console_line("[错误] 页面巡览: 没有页面，或无法创建 " + folder.toStdString());
        return 1;
    }
    tessera::Json pages = tessera::Json::object();
    for (int i = 0; i < stack->count(); ++i) {
        QWidget* page = stack->widget(i);
        window.switch_to(page);
        QApplication::processEvents();
        const QString picture = QDir(folder).filePath(page->objectName() + ".png");
        if (window.current_page() != page || !window.grab().save(picture)) {
            tessera::console_line("[错误] 页面巡览: 无法打开或保存 " + picture.toStdString());
            return 1;
        }
        pages[page->objectName().toStdString()] = page_texts(*page);
    }
    const tessera::Result<void> written =
        tessera::write_json_file(QDir(folder).filePath("pages.json").toStdString(), pages);
    if (!written) {
        tessera::console_line("[错误] 页面巡览: " + written.error());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // Past a file-size limit every write fails with its message, as on a
    // full disk; the signal would end the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    tessera::start_log_file();
    tessera::Application application(argc, argv);
    // Qt's arguments: UTF-8 on every platform, and without Qt's own options.
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype tour = arguments.indexOf(QStringLiteral("--page-tour"));
    const QString tour_folder =
        tour > 0 && tour + 1 < arguments.size() ? QDir(arguments[tour + 1]).absolutePath() : "";
    // Installed, the program starts wherever the desktop's menu starts it
    // (the home folder); what it writes beside itself goes to the player's
    // data folder instead.
    if (tessera::get_app_root() != tessera::get_resource_root())
        QDir::setCurrent(QString::fromStdString(tessera::get_app_root()));
    if (!tour_folder.isEmpty())
        return page_tour(application, tour_folder);
    return application.run();
}
