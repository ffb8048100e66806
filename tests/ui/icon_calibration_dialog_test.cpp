// The calibration dialog against the game simulator on Xvfb: the real X11
// back end and OCR engine, the dialog on Qt's offscreen platform.
#include "ui/dialogs/icon_calibration_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <cstdlib>

#include "core/ocr_engine/ocr_engine.h"
#include "support/game_sim_session.h"
#include "support/temp_roots.h"
#include "support/xvfb_session.h"

namespace tessera {
namespace {

// Plays the player at the confirmation.
class ScriptedDialog : public IconCalibrationDialog {
  public:
    using IconCalibrationDialog::IconCalibrationDialog;
    bool answer = false;
    int asked = 0;

  protected:
    bool _confirm(const QString&, const QString&) override {
        ++asked;
        return answer;
    }
};

class IconCalibrationDialogTest : public test::TempRootsTest {};

TEST_F(IconCalibrationDialogTest, KeepsOnlyWhatThePlayerSavesAndRestoresOnConfirmation) {
    test::XvfbSession x(1440, 900);
    test::GameSimSession sim(x);
    ASSERT_TRUE(sim.start(R"({"client_size": [1280, 720], "start_screen": "ritual",
        "relics": [{"state": "Light"}, {"state": "E"}]})"))
        << sim.error();
    setenv("DISPLAY", x.display().c_str(), 1);
    const auto desktop = platform::create_native_desktop();
    desktop->move_pointer(1, 1);  // off the grid: a pointer over a tile selects it
    ScriptedDialog dialog({CalibratedIcon::CUP, CalibratedIcon::BOOKMARK}, *desktop,
                          ocr_text_reader(&OCREngine::instance()), 45);
    dialog.set_countdown(0);
    QPushButton* capture = dialog.capture_button(CalibratedIcon::CUP);
    QPushButton* save = dialog.save_button(CalibratedIcon::CUP);
    const std::filesystem::path saved = app_root() / "data/calibration/icon_cup.png";
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(dialog.restore_button()->isEnabled()) << "nothing to restore yet";
    EXPECT_EQ(dialog.cut_view(CalibratedIcon::CUP)->text(), "未校准");

    QSignalSpy shots(&dialog, &IconCalibrationDialog::capture_finished);
    capture->click();
    EXPECT_FALSE(dialog.capture_button(CalibratedIcon::BOOKMARK)->isEnabled())
        << "one shot at a time";
    ASSERT_TRUE(shots.wait(20000));
    EXPECT_TRUE(dialog.status_label()->text().contains("格子是亮的"))
        << dialog.status_label()->text().toStdString();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(saved));

    // The cursor onto the equipped relic (the first synthetic key on a fresh
    // server can be lost, so until the simulator shows it selected).
    for (int i = 0; i < 3 && sim.journal().value("selected_relic", 0) != 2; ++i) {
        desktop->press_key("right");
        sim.wait_for([](const auto& j) { return j.value("selected_relic", 0) == 2; }, 1000);
    }
    ASSERT_EQ(sim.journal().value("selected_relic", 0), 2);
    QThread::msleep(150);  // the journal is written before the frame is painted
    capture->click();
    ASSERT_TRUE(shots.wait(20000));
    EXPECT_TRUE(save->isEnabled()) << dialog.status_label()->text().toStdString();
    EXPECT_FALSE(dialog.cut_view(CalibratedIcon::CUP)->pixmap().isNull());
    EXPECT_FALSE(std::filesystem::exists(saved)) << "a cut is only kept on 保存";
    save->click();
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(dialog.restore_button()->isEnabled());

    dialog.restore_button()->click();
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_TRUE(std::filesystem::exists(saved)) << "declined: kept";
    dialog.answer = true;
    dialog.restore_button()->click();
    EXPECT_FALSE(std::filesystem::exists(saved));
    EXPECT_FALSE(dialog.restore_button()->isEnabled());
    EXPECT_EQ(dialog.cut_view(CalibratedIcon::CUP)->text(), "未校准");
}

}  // namespace
}  // namespace tessera
