#pragma once

// Our dnn layers are compiled for the baseline x86-64 instruction set, like
// the rest of the program; their hot loops get further copies built for AVX2
// with FMA and for AVX-512, chosen at run time by the processor's level
// (OpenCV dispatches its own kernels the same way).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TESSERA_HAVE_AVX2_DISPATCH 1
#define TESSERA_TARGET_AVX2 __attribute__((target("avx2,fma")))
#define TESSERA_TARGET_AVX512 __attribute__((target("avx512f")))
#define TESSERA_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define TESSERA_HAVE_AVX2_DISPATCH 0
#define TESSERA_TARGET_AVX2
#define TESSERA_TARGET_AVX512
#define TESSERA_ALWAYS_INLINE inline
#endif

#include <string>

namespace tessera {

enum class SimdLevel { baseline = 0, avx2 = 1, avx512 = 2 };

// The level our layers run at: what the processor has unless lowered below.
SimdLevel simd_level();
const char* simd_level_name(SimdLevel level);
// The processor's own level.
SimdLevel detected_simd_level();
// Lowers the level from now on, for tests that compare the paths in one
// process (OpenCV's own kernels keep theirs); above the processor's level it
// clamps.
void set_simd_level(SimdLevel level);

inline bool cpu_has_avx2_fma() {
    return simd_level() >= SimdLevel::avx2;
}
inline bool cpu_has_avx512f() {
    return simd_level() >= SimdLevel::avx512;
}

// OpenCV's own kernels dispatch by processor too, and read their limit from
// OPENCV_CPU_DISABLE when the library loads. The features to list there so
// that OpenCV runs at `level` as well; empty at the processor's own level.
std::string opencv_features_above(SimdLevel level);

// The level TESSERA_CPU asks for (see below), clamped to the processor's.
SimdLevel simd_level_from_environment();

// For measuring tools and benchmarks only (the application never reads it):
// the environment variable TESSERA_CPU ("avx2" or "baseline") lowers the
// level, to measure the paths of processors without AVX-512 on one that has
// it. When OpenCV has not been limited alike, sets OPENCV_CPU_DISABLE and
// starts the program again (returns when nothing had to be done or the
// restart failed). Call first thing in main. On Windows there is no restart:
// only our layers are lowered, and a console line names the OpenCV limit.
void use_simd_level_from_environment(char** argv);

}  // namespace tessera
