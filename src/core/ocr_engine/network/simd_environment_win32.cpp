#include <cstdlib>

#include "core/ocr_engine/network/simd_dispatch.h"
#include "core/utils/console.h"

namespace tessera {

// Windows has no exec: a restart would be a second process whose console,
// exit status and stop signals this one would have to relay, for tools that
// are measured on Linux. So only our own layers are lowered here, and the
// line says how to limit OpenCV's kernels alike.
void use_simd_level_from_environment(char**) {
    set_simd_level(simd_level_from_environment());
    const std::string features = opencv_features_above(simd_level());
    if (features.empty() || std::getenv("OPENCV_CPU_DISABLE"))
        return;
    ConsoleLine() << "[警告] OpenCV的指令集未受限；需要时在启动前设置 OPENCV_CPU_DISABLE="
                  << features;
}

}  // namespace tessera
