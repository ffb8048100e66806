#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/ocr_engine/network/simd_dispatch.h"
#include "core/utils/console.h"

namespace tessera {

void use_simd_level_from_environment(char** argv) {
    set_simd_level(simd_level_from_environment());
    const std::string features = opencv_features_above(simd_level());
    if (features.empty() || std::getenv("OPENCV_CPU_DISABLE"))
        return;
    setenv("OPENCV_CPU_DISABLE", features.c_str(), 1);
    execv("/proc/self/exe", argv);
    ConsoleLine() << "[警告] 无法以受限的OpenCV指令集重新启动: " << std::strerror(errno);
}

}  // namespace tessera
