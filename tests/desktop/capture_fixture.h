#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "fake_desktop.h"

namespace tessera::test {

// A fake desktop as the process-wide one, and a throwaway working directory
// for the debug images.
class CaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(work_dir_.isValid());
        previous_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(work_dir_.path().toStdString());
    }
    void TearDown() override { std::filesystem::current_path(previous_dir_); }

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
