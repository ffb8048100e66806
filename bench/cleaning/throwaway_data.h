#pragma once

#include <QTemporaryDir>
#include <filesystem>

#include "core/utils/paths.h"

namespace tessera {

// For as long as it lives, a cleaning run's presets and debug images go to a
// throwaway folder, which is the working directory too; both are put back
// afterwards.
class ThrowawayData {
  public:
    ThrowawayData() : previous_dir_(std::filesystem::current_path()) {
        override_roots(dir_.path().toStdString(), "");
        std::filesystem::current_path(dir_.path().toStdString());
    }
    ~ThrowawayData() {
        std::filesystem::current_path(previous_dir_);
        override_roots("", "");
    }
    ThrowawayData(const ThrowawayData&) = delete;
    ThrowawayData& operator=(const ThrowawayData&) = delete;

  private:
    QTemporaryDir dir_;
    std::filesystem::path previous_dir_;
};

}  // namespace tessera
