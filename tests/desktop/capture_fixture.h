#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "fake_desktop.h"
#include "support/temp_roots.h"

namespace tessera::test {

// A fake desktop, a throwaway working directory for the debug images and a
// throwaway application root for the pictures of failed checks.
class CaptureTest : public TempRootsTest {
  protected:
    void SetUp() override {
        TempRootsTest::SetUp();
        ASSERT_TRUE(work_dir_.isValid());
        previous_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(work_dir_.path().toStdString());
    }
    void TearDown() override {
        std::filesystem::current_path(previous_dir_);
        TempRootsTest::TearDown();
    }

    std::filesystem::path work_dir() const { return work_dir_.path().toStdString(); }

    // Runs `action` and returns what it printed.
    template <typename F>
    static std::string console_of(F&& action) {
        ::testing::internal::CaptureStdout();
        action();
        return ::testing::internal::GetCapturedStdout();
    }

    ScopedFakeDesktop desktop_;

  private:
    QTemporaryDir work_dir_;
    std::filesystem::path previous_dir_;
};

}  // namespace tessera::test
