#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "support/temp_roots.h"
#include "support/widget_lookup.h"
#include "ui/pages/page_about.h"
#include "ui/widgets/card_widget.h"
#include "ui/widgets/info_bar.h"

using tessera::AboutPage;

namespace {

void press(QWidget* widget) {
    QTest::mousePress(widget, Qt::LeftButton);
}

// The reset timer is driven by hand: firing it is what a pause of more than
// two seconds does.
TEST(AboutPageTest, QuickPressesUnlockOnceAndAPauseStartsAgain) {
    AboutPage page;
    QSignalSpy unlocked(&page, &AboutPage::developer_mode_activated);

    for (int i = 0; i < AboutPage::UNLOCK_COUNT - 1; ++i) {
        press(page.version_card());
    }
    EXPECT_TRUE(page.click_timer().isActive());
    EXPECT_EQ(page.click_timer().interval(), 2000);
    page.click_timer().stop();
    QMetaObject::invokeMethod(&page.click_timer(), "timeout");  // the pause
    press(page.version_card());
    EXPECT_EQ(page.click_count(), 1);
    EXPECT_EQ(unlocked.count(), 0);
    EXPECT_TRUE(page.findChildren<tessera::InfoBar*>().isEmpty());

    for (int i = 1; i < AboutPage::UNLOCK_COUNT; ++i) {
        press(page.version_card());
    }
    EXPECT_EQ(unlocked.count(), 1);
    EXPECT_TRUE(page.is_developer_mode());
    const auto bars = page.findChildren<tessera::InfoBar*>();
    ASSERT_EQ(bars.size(), 1) << "the unlock is confirmed where the player clicked";
    EXPECT_EQ(bars[0]->title(), "已开启开发者选项");
    EXPECT_FALSE(page.click_timer().isActive());

    for (int i = 0; i < AboutPage::UNLOCK_COUNT; ++i) {
        press(page.version_card());
    }
    EXPECT_EQ(unlocked.count(), 1);
    EXPECT_EQ(page.click_count(), 0);
}

// Each press restarts the two-second window, so presses 1.9 s apart never
// let the reset fire; checked on the timer rather than on the wall clock.
TEST(AboutPageTest, EachPressRestartsTheResetWindow) {
    AboutPage page;
    QSignalSpy unlocked(&page, &AboutPage::developer_mode_activated);
    for (int i = 0; i < AboutPage::UNLOCK_COUNT - 1; ++i) {
        press(page.version_card());
        EXPECT_TRUE(page.click_timer().isActive());
        EXPECT_GT(page.click_timer().remainingTime(), 1900);
        EXPECT_EQ(page.click_count(), i + 1);
    }
    press(page.version_card());
    EXPECT_EQ(unlocked.count(), 1);
}

TEST(AboutPageTest, RealClicksCountWhenQtMakesDoubleClicksOfThem) {
    AboutPage page;
    QSignalSpy unlocked(&page, &AboutPage::developer_mode_activated);
    QWidget* label = page.version_card()->childAt(30, 30);
    ASSERT_NE(label, nullptr) << "presses on the card's text count too";
    // What X delivers for quick clicks: every second press is a double click.
    for (int i = 0; i < AboutPage::UNLOCK_COUNT; ++i) {
        const QPointF at(30, 30);
        QMouseEvent event(i % 2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at,
                          label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &event);
    }
    EXPECT_EQ(unlocked.count(), 1);
}

TEST(AboutPageTest, OtherCardsDoNotCount) {
    AboutPage page;
    for (tessera::CardWidget* card : page.findChildren<tessera::CardWidget*>()) {
        if (card != page.version_card()) {
            press(card);
        }
    }
    EXPECT_EQ(page.click_count(), 0);
}

// Stands in for the file manager: while it lives, QDesktopServices hands it
// every file URL to open instead of starting a program.
class FolderOpener : public QObject {
    Q_OBJECT
  public:
    FolderOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FolderOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> opened;

  public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class AboutPageLogFolderTest : public tessera::test::TempRootsTest {};

TEST_F(AboutPageLogFolderTest, TheButtonOpensTheLogFolderAndMakesItWhenMissing) {
    const std::filesystem::path folder = app_root() / "data" / "logs";
    ASSERT_FALSE(std::filesystem::exists(folder));
    FolderOpener opener;
    AboutPage page;
    QPushButton* button = tessera::test::find_button(page, QStringLiteral("打开日志文件夹"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(
        opener.opened[0],
        QUrl::fromLocalFile(QString::fromStdString(std::filesystem::canonical(folder).string())));
    EXPECT_TRUE(page.findChildren<tessera::InfoBar*>().isEmpty());
}

TEST_F(AboutPageLogFolderTest, ALogFolderThatCannotBeMadeIsSaidAndNothingOpens) {
    write_text(app_root() / "data", "不是文件夹");
    FolderOpener opener;
    AboutPage page;
    QPushButton* button = tessera::test::find_button(page, QStringLiteral("打开日志文件夹"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(opener.opened.isEmpty());
    const auto bars = page.findChildren<tessera::InfoBar*>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0]->kind(), tessera::InfoBar::Kind::ERROR);
    EXPECT_EQ(bars[0]->title(), "无法打开日志文件夹");
}

}  // namespace

#include "about_page_test.moc"
