#pragma once

#include <algorithm>
#include <opencv2/dnn.hpp>

#include "core/ocr_engine/network/simd_dispatch.h"

#if TESSERA_HAVE_AVX2_DISPATCH
#include <immintrin.h>
#endif

// The element-wise chain a convolution of the backbone ends in, run by our
// convolution layers as they store: y = a2 * h(a1 * x + b1) + b2, with h the
// hard-swish or the identity (rec_graph_fusion's fuse_pointwise_chains
// writes the attributes).
namespace tessera {

struct Epilogue {
    float a1 = 1, b1 = 0, a2 = 1, b2 = 0;
    bool hard_swish = false;

    static Epilogue from(const cv::dnn::LayerParams& params) {
        Epilogue e;
        e.a1 = params.get<float>("a1", 1.0f);
        e.b1 = params.get<float>("b1", 0.0f);
        e.a2 = params.get<float>("a2", 1.0f);
        e.b2 = params.get<float>("b2", 0.0f);
        e.hard_swish = params.get<int>("hard_swish", 0) != 0;
        return e;
    }
};

inline float finish(const Epilogue& e, float v) {
    const float x = e.a1 * v + e.b1;
    const float h = e.hard_swish ? x * std::min(std::max(x + 3.0f, 0.0f), 6.0f) / 6.0f : x;
    return e.a2 * h + e.b2;
}

#if TESSERA_HAVE_AVX2_DISPATCH
TESSERA_TARGET_AVX512 inline __m512 finish16(const Epilogue& e, __m512 v) {
    __m512 x = _mm512_fmadd_ps(_mm512_set1_ps(e.a1), v, _mm512_set1_ps(e.b1));
    if (e.hard_swish) {
        // The masked forms: the plain ones trip a false uninitialised warning in GCC 12.
        const __m512 zero = _mm512_setzero_ps();
        const __m512 c = _mm512_mask_min_ps(
            zero, 0xFFFF,
            _mm512_mask_max_ps(zero, 0xFFFF, _mm512_add_ps(x, _mm512_set1_ps(3.0f)), zero),
            _mm512_set1_ps(6.0f));
        x = _mm512_mul_ps(_mm512_mul_ps(x, c), _mm512_set1_ps(1.0f / 6.0f));
    }
    return _mm512_fmadd_ps(_mm512_set1_ps(e.a2), x, _mm512_set1_ps(e.b2));
}

TESSERA_TARGET_AVX2 inline __m256 finish8(const Epilogue& e, __m256 v) {
    __m256 x = _mm256_fmadd_ps(_mm256_set1_ps(e.a1), v, _mm256_set1_ps(e.b1));
    if (e.hard_swish) {
        const __m256 c = _mm256_min_ps(
            _mm256_max_ps(_mm256_add_ps(x, _mm256_set1_ps(3.0f)), _mm256_setzero_ps()),
            _mm256_set1_ps(6.0f));
        x = _mm256_mul_ps(_mm256_mul_ps(x, c), _mm256_set1_ps(1.0f / 6.0f));
    }
    return _mm256_fmadd_ps(_mm256_set1_ps(e.a2), x, _mm256_set1_ps(e.b2));
}
#endif

}  // namespace tessera
