#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include "core/utils/paths.h"
#include "support/temp_roots.h"
#include "ui/application.h"
#include "ui/main_window.h"

// Each case builds the whole Application, which owns the Qt application
// object; this binary therefore has its own main without one.
namespace {

class StartupTest : public tessera::test::TempRootsTest {
  protected:
    int argc_ = 1;
    char name_[12] = "tessera-bot";
    char* argv_[2] = {name_, nullptr};
};

TEST_F(StartupTest, EngineIsBuiltOffTheUiThreadAndHandedToTheWindow) {
    tessera::Application application(argc_, argv_);
    QSignalSpy ready(&application, &tessera::Application::ocr_engine_ready);
    application.initialize();
    ASSERT_NE(application.window(), nullptr);
    EXPECT_EQ(application.ocr_engine(), nullptr) << "the window exists before the engine";
    ASSERT_TRUE(ready.wait(120000));
    EXPECT_NE(application.ocr_engine(), nullptr);
}

TEST_F(StartupTest, MissingModelLeavesTheWindowWorking) {
    use_temp_resource_root();
    tessera::Application application(argc_, argv_);
    QSignalSpy ready(&application, &tessera::Application::ocr_engine_ready);
    application.initialize();
    EXPECT_FALSE(ready.wait(3000));
    EXPECT_EQ(application.ocr_engine(), nullptr);
    EXPECT_NE(application.window()->settings_page(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
