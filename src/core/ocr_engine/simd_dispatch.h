#pragma once

// Our dnn layers are compiled for the baseline x86-64 instruction set, like
// the rest of the program; their hot loops get a second copy built for AVX2
// with FMA (and, for some, AVX-512), chosen at run time when the processor has it (OpenCV
// dispatches its own kernels the same way).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TESSERA_HAVE_AVX2_DISPATCH 1
#define TESSERA_TARGET_AVX2 __attribute__((target("avx2,fma")))
#define TESSERA_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define TESSERA_HAVE_AVX2_DISPATCH 0
#define TESSERA_TARGET_AVX2
#define TESSERA_ALWAYS_INLINE inline
#endif

namespace tessera {

inline bool cpu_has_avx2_fma() {
#if TESSERA_HAVE_AVX2_DISPATCH
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

inline bool cpu_has_avx512f() {
#if TESSERA_HAVE_AVX2_DISPATCH
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
#else
    return false;
#endif
}

}  // namespace tessera
