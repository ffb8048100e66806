#include "core/ocr_engine/network/simd_dispatch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <opencv2/core/utility.hpp>

#include "core/utils/console.h"

namespace tessera {

namespace {

SimdLevel detect() {
#if TESSERA_HAVE_AVX2_DISPATCH
    if (__builtin_cpu_supports("avx512f"))
        return SimdLevel::avx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return SimdLevel::avx2;
#endif
    return SimdLevel::baseline;
}

}  // namespace

SimdLevel simd_level_from_environment() {
    const SimdLevel detected = detected_simd_level();
    const char* forced = std::getenv("TESSERA_CPU");
    if (!forced || !*forced)
        return detected;
    SimdLevel wanted;
    if (std::strcmp(forced, "baseline") == 0) {
        wanted = SimdLevel::baseline;
    } else if (std::strcmp(forced, "avx2") == 0) {
        wanted = SimdLevel::avx2;
    } else if (std::strcmp(forced, "avx512") == 0) {
        wanted = SimdLevel::avx512;
    } else {
        ConsoleLine() << "[警告] TESSERA_CPU=" << forced
                      << " 无效（可用 avx512、avx2、baseline），已忽略";
        return detected;
    }
    return wanted < detected ? wanted : detected;
}

namespace {

std::atomic<int>& current_level() {
    static std::atomic<int> level{static_cast<int>(detected_simd_level())};
    return level;
}

}  // namespace

SimdLevel detected_simd_level() {
    static const SimdLevel level = detect();
    return level;
}

SimdLevel simd_level() {
    return static_cast<SimdLevel>(current_level().load(std::memory_order_relaxed));
}

void set_simd_level(SimdLevel level) {
    current_level() = static_cast<int>(std::min(level, detected_simd_level()));
}

const char* simd_level_name(SimdLevel level) {
    switch (level) {
        case SimdLevel::avx512:
            return "avx512";
        case SimdLevel::avx2:
            return "avx2";
        case SimdLevel::baseline:
            break;
    }
    return "baseline";
}

std::string opencv_features_above(SimdLevel level) {
    if (level >= detected_simd_level())
        return "";
    // Only the features this processor has: OpenCV warns about any other.
    std::string features;
    for (int id = 1; id < CV_HARDWARE_MAX_FEATURE; ++id) {
        const std::string name = cv::getHardwareFeatureName(id);
        const bool above_avx2 = name.rfind("AVX512", 0) == 0;
        const bool above_baseline = above_avx2 || name == "SSSE3" || name == "SSE4.1" ||
                                    name == "SSE4.2" || name == "POPCNT" || name == "FP16" ||
                                    name == "AVX" || name == "FMA3" || name == "AVX2";
        if (!cv::checkHardwareSupport(id) ||
            !(level == SimdLevel::baseline ? above_baseline : above_avx2))
            continue;
        features += (features.empty() ? "" : ",") + name;
    }
    return features;
}

}  // namespace tessera
