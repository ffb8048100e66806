#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

namespace tessera::test {

// Gives each test its own application root, and the checkout's resources (or
// a throwaway resource root), so nothing touches the real data folder.
class TempRootsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A throwaway resource root instead of the checkout's.
    void use_temp_resource_root();

    std::filesystem::path app_root() const;
    std::filesystem::path resource_root() const;
    std::filesystem::path data_file(const std::string& name) const;

    void write_text(const std::filesystem::path& path, const std::string& text) const;
    std::string read_text(const std::filesystem::path& path) const;

  private:
    QTemporaryDir app_dir_;
    QTemporaryDir resource_dir_;
    bool temp_resources_ = false;
};

// The checkout's top directory, where the shipped data and models are.
std::filesystem::path source_root();

}  // namespace tessera::test
