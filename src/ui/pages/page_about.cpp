#include "ui/pages/page_about.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QUrl>

#include "core/utils/console.h"
#include "core/utils/log_file.h"
#include "core/utils/paths.h"
#include "ui/pages/page_scaffold.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_widget.h"
#include "ui/widgets/info_bar.h"

namespace tessera {
namespace {

QLabel* grey_line(const QString& text, const QString& colour = "#888888") {
    QLabel* label = make_label(text, 9, false, QStringLiteral("Segoe UI"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

CardWidget* about_card(QVBoxLayout*& layout) {
    return make_card(layout, 24, 20, 8);
}

}  // namespace

AboutPage::AboutPage(QWidget* parent) : QWidget(parent) {
    setObjectName("AboutPage");
    click_timer_.setSingleShot(true);
    // A coarse timer may fire up to 5% early, which would break a run of
    // presses 1.9 s apart.
    click_timer_.setTimerType(Qt::PreciseTimer);
    click_timer_.setInterval(CLICK_RESET_MS);
    connect(&click_timer_, &QTimer::timeout, this, &AboutPage::_reset_click_count);

    QVBoxLayout* page = make_scroll_page(this, QStringLiteral("关于"));
    QVBoxLayout* card = nullptr;

    page->addWidget(about_card(card));
    card->addWidget(make_label(QStringLiteral("Tessera Bot"), 18, true));
    QLabel* description = make_label(QStringLiteral("艾尔登法环：黑夜君临 遗物管理工具"), 10, false,
                                     QStringLiteral("Segoe UI"));
    description->setStyleSheet("color: #555;");
    card->addWidget(description);

    CardWidget* version = about_card(card);
    version->setCursor(Qt::PointingHandCursor);
    version->installEventFilter(this);
    version_card_ = version;
    page->addWidget(version);
    card->addWidget(make_label(QStringLiteral("版本"), 12, true));
    card->addWidget(grey_line(QStringLiteral("v2.0.0")));

    page->addWidget(about_card(card));
    card->addWidget(make_label(QStringLiteral("开源项目"), 12, true));
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color: #0066cc;\">%1</a>")
                                .arg(QString::fromLatin1(PROJECT_URL)));
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    card->addWidget(link);
    card->addWidget(grey_line(QStringLiteral("欢迎访问项目主页反馈问题或贡献代码")));

    page->addWidget(about_card(card));
    card->addWidget(make_label(QStringLiteral("运行日志"), 12, true));
    QLabel* log_note = grey_line(
        QStringLiteral("运行过程中的全部信息都记录在 data/logs/tessera.log 中。反馈问题时，"
                       "请附上日志文件和 data/failed_checks 文件夹中的截图。"));
    log_note->setWordWrap(true);
    card->addWidget(log_note);
    auto* open_logs = new PushButton(QStringLiteral("打开日志文件夹"));
    connect(open_logs, &QPushButton::clicked, this, &AboutPage::_open_log_folder);
    card->addWidget(open_logs, 0, Qt::AlignLeft);

    page->addWidget(about_card(card));
    card->addWidget(make_label(QStringLiteral("免责声明"), 12, true));
    QLabel* disclaimer = grey_line(
        QStringLiteral("本软件仅供学习交流使用，使用本软件产生的任何后果由使用者自行承担。\n\n"
                       "• 本软件通过OCR识别和自动化操作辅助游戏，不修改游戏文件\n"
                       "• 使用本软件可能违反游戏服务条款，请谨慎使用\n"
                       "• 开发者不对使用本软件导致的账号封禁或其他问题负责"),
        "#666");
    disclaimer->setWordWrap(true);
    card->addWidget(disclaimer);

    page->addStretch(1);
}

bool AboutPage::eventFilter(QObject* watched, QEvent* event) {
    // A quick second press arrives as a double click; it is a press all the same.
    if (watched == version_card_ && (event->type() == QEvent::MouseButtonPress ||
                                     event->type() == QEvent::MouseButtonDblClick)) {
        _on_version_pressed();
    }
    return QWidget::eventFilter(watched, event);
}

void AboutPage::_on_version_pressed() {
    if (developer_mode_) {
        return;
    }
    ++click_count_;
    click_timer_.start();
    if (click_count_ >= UNLOCK_COUNT) {
        click_count_ = 0;
        developer_mode_ = true;
        click_timer_.stop();
        emit developer_mode_activated();
        InfoBar::success(QStringLiteral("已开启开发者选项"),
                         QStringLiteral("开发者设置已显示在「设置」页面底部，"
                                        "其中有「根据合格遗物数量停止」（存档恢复模式）"),
                         this, {Qt::Vertical, true, InfoBarPosition::BOTTOM_RIGHT, 6000});
    }
}

void AboutPage::_open_log_folder() {
    const std::string folder = log_folder();
    std::string error = try_ensure_dir(folder).error();
    if (error.empty() &&
        !QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder))))
        error = "无法启动文件管理器";
    if (error.empty())
        return;
    console_line("[错误] 无法打开日志文件夹 " + folder + ": " + error);
    InfoBar::error(QStringLiteral("无法打开日志文件夹"),
                   QString::fromStdString(folder + ": " + error), this);
}

void AboutPage::_reset_click_count() {
    click_count_ = 0;
}

}  // namespace tessera
