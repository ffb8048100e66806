#include "ui/first_start_notice.h"

#include <gtest/gtest.h>

#include <QCheckBox>

#include "core/utils/json_file.h"
#include "support/temp_roots.h"
#include "ui/dialogs/welcome_dialog.h"

namespace {

class FirstStartNoticeTest : public tessera::test::TempRootsTest {
  protected:
    // Runs the check; the "user" ticks the box or not. Returns whether the
    // notice was shown.
    bool run_check(bool tick) {
        bool shown = false;
        tessera::check_first_start_notice(nullptr, [&](tessera::WelcomeDialog& dialog) {
            shown = true;
            EXPECT_FALSE(dialog.should_hide_forever()) << "unticked at start";
            dialog.hide_forever_box()->setChecked(tick);
            dialog.reject();  // closing the window counts like the button
        });
        return shown;
    }
};

TEST_F(FirstStartNoticeTest, TickingHidesTheNoticeAndKeepsOtherKeys) {
    write_text(data_file("settings.json"), "{\"ocr_debug\": true}");
    EXPECT_TRUE(run_check(true));
    const auto json = tessera::Json::parse(read_text(data_file("settings.json")));
    EXPECT_EQ(json["ocr_debug"], true);
    EXPECT_EQ(json["welcome_shown"], true);
    EXPECT_FALSE(run_check(false));
}

TEST_F(FirstStartNoticeTest, NotTickingShowsItAgain) {
    EXPECT_TRUE(run_check(false));
    EXPECT_TRUE(run_check(false));
}

TEST_F(FirstStartNoticeTest, MalformedFileShowsTheNoticeAndIsLeftAlone) {
    write_text(data_file("settings.json"), "{broken");
    EXPECT_TRUE(run_check(true));
    EXPECT_EQ(read_text(data_file("settings.json")), "{broken");
    EXPECT_TRUE(run_check(true));
}

TEST_F(FirstStartNoticeTest, MissingFileGetsTheFlag) {
    EXPECT_TRUE(run_check(true));
    EXPECT_FALSE(run_check(true));
}

// At the first start the window may not have its place when the notice is
// shown; the notice finds it itself.
TEST(WelcomeDialogPlaceTest, TheNoticeIsCentredOnTheMainWindow) {
    QWidget window;
    window.setGeometry(300, 120, 1200, 750);
    window.show();
    tessera::WelcomeDialog dialog(&window);
    dialog.show();
    const QPoint offset = dialog.frameGeometry().center() - window.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

}  // namespace
