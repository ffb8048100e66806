#include "core/ocr_engine/network/pointwise_conv_layer.h"

#include <algorithm>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "core/ocr_engine/network/epilogue.h"
#include "core/ocr_engine/network/layer_support.h"
#include "core/ocr_engine/network/simd_dispatch.h"

#if TESSERA_HAVE_AVX2_DISPATCH
#include <immintrin.h>
#endif

namespace tessera {

namespace {

constexpr int ROWS = 8;   // output channels per micro-tile
constexpr int COLS = 32;  // positions per micro-tile (two 16-float registers)

// Weights packed as [co tile][ci][ROWS]; bias padded the same way (zero
// rows past the last channel are computed and never stored).
struct Packed {
    std::vector<float> w;
    std::vector<float> bias;
    int co = 0, ci = 0, tiles = 0;
};

// One output row of a tile over n columns (N of them when N > 0, a trip count
// the compiler can vectorise).
template <int N>
TESSERA_ALWAYS_INLINE void row_kernel(const Packed& k, const Epilogue& e, int row, const float* w,
                                      const float* x, int positions, int n, float* out) {
    const int count = N > 0 ? N : n;
    float acc[COLS];
    std::fill(acc, acc + count, k.bias[row]);
    for (int c = 0; c < k.ci; ++c) {
        const float wc = w[c * ROWS];
        const float* xp = x + static_cast<size_t>(c) * positions;
        for (int j = 0; j < count; ++j)
            acc[j] += wc * xp[j];
    }
    for (int j = 0; j < count; ++j)
        out[j] = finish(e, acc[j]);
}

#if TESSERA_HAVE_AVX2_DISPATCH
// One ROWS x COLS tile of Y = W X + bias, then the epilogue. The sixteen
// accumulators are named variables so that they stay in registers.
TESSERA_TARGET_AVX512 void tile_avx512(const Packed& k, const Epilogue& e, int tile, const float* x,
                                       int positions, int p0, float* y) {
    const int n = std::min(COLS, positions - p0);
    const __mmask16 m0 = n >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << n) - 1);
    const __mmask16 m1 = n >= 32  ? 0xFFFF
                         : n > 16 ? static_cast<__mmask16>((1u << (n - 16)) - 1)
                                  : 0;
    const float* bias = k.bias.data() + tile * ROWS;
    __m512 a00 = _mm512_set1_ps(bias[0]), a01 = a00, a10 = _mm512_set1_ps(bias[1]), a11 = a10;
    __m512 a20 = _mm512_set1_ps(bias[2]), a21 = a20, a30 = _mm512_set1_ps(bias[3]), a31 = a30;
    __m512 a40 = _mm512_set1_ps(bias[4]), a41 = a40, a50 = _mm512_set1_ps(bias[5]), a51 = a50;
    __m512 a60 = _mm512_set1_ps(bias[6]), a61 = a60, a70 = _mm512_set1_ps(bias[7]), a71 = a70;
    const float* w = k.w.data() + static_cast<size_t>(tile) * k.ci * ROWS;
    const float* xp = x + p0;
    for (int c = 0; c < k.ci; ++c, xp += positions, w += ROWS) {
        const __m512 x0 = _mm512_maskz_loadu_ps(m0, xp);
        const __m512 x1 = _mm512_maskz_loadu_ps(m1, xp + 16);
#define TESSERA_ROW(i)                              \
    {                                               \
        const __m512 wr = _mm512_set1_ps(w[i]);     \
        a##i##0 = _mm512_fmadd_ps(wr, x0, a##i##0); \
        a##i##1 = _mm512_fmadd_ps(wr, x1, a##i##1); \
    }
        TESSERA_ROW(0)
        TESSERA_ROW(1)
        TESSERA_ROW(2) TESSERA_ROW(3) TESSERA_ROW(4) TESSERA_ROW(5) TESSERA_ROW(6) TESSERA_ROW(7)
#undef TESSERA_ROW
    }
    const int rows = std::min(ROWS, k.co - tile * ROWS);
    float* out = y + static_cast<size_t>(tile) * ROWS * positions + p0;
#define TESSERA_STORE(i)                                                           \
    if (i < rows) {                                                                \
        _mm512_mask_storeu_ps(out + i * positions, m0, finish16(e, a##i##0));      \
        _mm512_mask_storeu_ps(out + i * positions + 16, m1, finish16(e, a##i##1)); \
    }
    TESSERA_STORE(0)
    TESSERA_STORE(1)
    TESSERA_STORE(2)
    TESSERA_STORE(3) TESSERA_STORE(4) TESSERA_STORE(5) TESSERA_STORE(6) TESSERA_STORE(7)
#undef TESSERA_STORE
}

// The same tile with sixteen 8-float registers: four rows by sixteen columns
// at a time (eight accumulators, enough to hide the multiply-add latency), so
// each of the tile's two row halves passes twice over its 32 columns. The
// loop has no masked loads or stores (slow on some processors); the columns
// past the last full sixteen go through the portable kernel.
TESSERA_TARGET_AVX2 void tile_avx2(const Packed& k, const Epilogue& e, int tile, const float* x,
                                   int positions, int p0, float* y) {
    const int rows = std::min(ROWS, k.co - tile * ROWS);
    const int n_all = std::min(COLS, positions - p0);
    const int full = n_all / 16 * 16;
    const int ci = k.ci;
    const float* tile_w = k.w.data() + static_cast<size_t>(tile) * ci * ROWS;
    for (int c0 = 0; c0 < full; c0 += 16) {
        for (int r0 = 0; r0 < rows; r0 += 4) {
            const float* bias = k.bias.data() + tile * ROWS + r0;
            __m256 a00 = _mm256_set1_ps(bias[0]), a01 = a00, a10 = _mm256_set1_ps(bias[1]),
                   a11 = a10;
            __m256 a20 = _mm256_set1_ps(bias[2]), a21 = a20, a30 = _mm256_set1_ps(bias[3]),
                   a31 = a30;
            const float* w = tile_w + r0;
            const float* xp = x + p0 + c0;
            for (int c = 0; c < ci; ++c, xp += positions, w += ROWS) {
                const __m256 x0 = _mm256_loadu_ps(xp);
                const __m256 x1 = _mm256_loadu_ps(xp + 8);
#define TESSERA_ROW(i)                                \
    {                                                 \
        const __m256 wr = _mm256_broadcast_ss(w + i); \
        a##i##0 = _mm256_fmadd_ps(wr, x0, a##i##0);   \
        a##i##1 = _mm256_fmadd_ps(wr, x1, a##i##1);   \
    }
                TESSERA_ROW(0) TESSERA_ROW(1) TESSERA_ROW(2) TESSERA_ROW(3)
#undef TESSERA_ROW
            }
            float* out = y + static_cast<size_t>(tile * ROWS + r0) * positions + p0 + c0;
#define TESSERA_STORE(i)                                                \
    if (r0 + i < rows) {                                                \
        _mm256_storeu_ps(out + i * positions, finish8(e, a##i##0));     \
        _mm256_storeu_ps(out + i * positions + 8, finish8(e, a##i##1)); \
    }
            TESSERA_STORE(0) TESSERA_STORE(1) TESSERA_STORE(2) TESSERA_STORE(3)
#undef TESSERA_STORE
        }
    }
    if (full < n_all) {
        for (int r = 0; r < rows; ++r) {
            row_kernel<0>(k, e, tile * ROWS + r, tile_w + r, x + p0 + full, positions, n_all - full,
                          y + static_cast<size_t>(tile * ROWS + r) * positions + p0 + full);
        }
    }
}
#endif

// Portable path, for processors without AVX2: a full strip has the fixed trip
// count, which the compiler vectorises with the baseline's SSE2.
void tile_baseline(const Packed& k, const Epilogue& e, int tile, const float* x, int positions,
                   int p0, float* y) {
    const int n = std::min(COLS, positions - p0);
    const int rows = std::min(ROWS, k.co - tile * ROWS);
    for (int r = 0; r < rows; ++r) {
        const float* w = k.w.data() + static_cast<size_t>(tile) * k.ci * ROWS + r;
        float* out = y + static_cast<size_t>(tile * ROWS + r) * positions + p0;
        if (n == COLS) {
            row_kernel<COLS>(k, e, tile * ROWS + r, w, x + p0, positions, n, out);
        } else {
            row_kernel<0>(k, e, tile * ROWS + r, w, x + p0, positions, n, out);
        }
    }
}

class PointwiseConvLayer : public cv::dnn::Layer {
  public:
    explicit PointwiseConvLayer(const cv::dnn::LayerParams& params) : cv::dnn::Layer(params) {
        CV_Assert(!blobs.empty() && blobs[0].dims == 4 && blobs[0].size[2] == 1 &&
                  blobs[0].size[3] == 1 && blobs[0].type() == CV_32F);
        k_.co = blobs[0].size[0];
        k_.ci = blobs[0].size[1];
        k_.tiles = (k_.co + ROWS - 1) / ROWS;
        k_.w = pack_panels(blobs[0].ptr<float>(), k_.co, k_.ci, k_.ci, 1, ROWS, k_.tiles);
        k_.bias = padded_bias(blobs, k_.co, k_.tiles * ROWS);
        e_ = Epilogue::from(params);
        blobs.clear();  // the packed copy is all the kernels read
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(inputs.size() == 1 && inputs[0].size() == 4 && inputs[0][1] == k_.ci);
        outputs.assign(1, cv::dnn::MatShape{inputs[0][0], k_.co, inputs[0][2], inputs[0][3]});
        return false;
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const cv::Mat& in = t.inputs[0];
        cv::Mat& out = t.outputs[0];
        const int batch = in.size[0];
        const int positions = in.size[2] * in.size[3];
        const int strips = (positions + COLS - 1) / COLS;
        const SimdLevel level = simd_level();
        // One task per column strip: its slice of X stays in cache while
        // every tile of output channels passes over it.
        cv::parallel_for_(cv::Range(0, batch * strips), [&](const cv::Range& range) {
            for (int t = range.start; t < range.end; ++t) {
                const int n = t / strips;
                const int p0 = (t % strips) * COLS;
                const float* x = in.ptr<float>() + static_cast<size_t>(n) * k_.ci * positions;
                float* y = out.ptr<float>() + static_cast<size_t>(n) * k_.co * positions;
                for (int tile = 0; tile < k_.tiles; ++tile) {
#if TESSERA_HAVE_AVX2_DISPATCH
                    if (level == SimdLevel::avx512) {
                        tile_avx512(k_, e_, tile, x, positions, p0, y);
                        continue;
                    }
                    if (level == SimdLevel::avx2) {
                        tile_avx2(k_, e_, tile, x, positions, p0, y);
                        continue;
                    }
#endif
                    tile_baseline(k_, e_, tile, x, positions, p0, y);
                }
            }
        });
        (void)level;
    }

  private:
    Packed k_;
    Epilogue e_;
};

}  // namespace

void register_pointwise_conv_layer() {
    cv::dnn::LayerFactory::registerLayer(POINTWISE_CONV_OP, create_layer<PointwiseConvLayer>);
}

}  // namespace tessera
