#include "core/ocr_engine/network/simd_dispatch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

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

SimdLevel read_level() {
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
        std::cerr << "[警告] TESSERA_CPU=" << forced
                  << " 无效（可用 avx512、avx2、baseline），已忽略" << std::endl;
        return detected;
    }
    return wanted < detected ? wanted : detected;
}

std::atomic<int>& current_level() {
    static std::atomic<int> level{static_cast<int>(read_level())};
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
    // OpenCV's names; its AVX-512 kernels test the group features.
    std::string features =
        "AVX512F,AVX512CD,AVX512BW,AVX512DQ,AVX512VL,AVX512IFMA,AVX512VBMI,AVX512VBMI2,"
        "AVX512VNNI,AVX512BITALG,AVX512VPOPCNTDQ,AVX512-COMMON,AVX512-SKX,AVX512-KNL,"
        "AVX512-KNM,AVX512-CNL,AVX512-CLX,AVX512-ICL";
    if (level == SimdLevel::baseline)
        features += ",SSSE3,SSE4.1,SSE4.2,POPCNT,FP16,AVX,FMA3,AVX2";
    return features;
}

void limit_opencv_to_simd_level(char** argv) {
    const std::string features = opencv_features_above(simd_level());
    if (features.empty() || std::getenv("OPENCV_CPU_DISABLE"))
        return;
    setenv("OPENCV_CPU_DISABLE", features.c_str(), 1);
    execv("/proc/self/exe", argv);
    std::cerr << "[警告] 无法以受限的OpenCV指令集重新启动: " << std::strerror(errno) << std::endl;
}

}  // namespace tessera
