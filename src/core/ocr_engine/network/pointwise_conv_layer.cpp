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
// The AVX2 tiles are wider: two runs of 24 columns (three 8-float registers).
constexpr int COLS_AVX2 = 48;

// Weights packed as [co tile][tap][ci][ROWS]; bias padded the same way (zero
// rows past the last channel are computed and never stored).
struct Packed {
    std::vector<float> w;
    std::vector<float> bias;
    int co = 0, ci = 0, taps = 1, tiles = 0;
};

// Up to COLS (COLS_AVX2) output positions of every output channel: tap t
// reads channel c at x + t + c * ldx; output channel o goes to y + o * ldy.
struct Strip {
    const float* x;
    size_t ldx;
    float* y;
    size_t ldy;
    int n;
};

// One output row of a tile over n columns (N of them when N > 0, a trip count
// the compiler can vectorise).
template <int N>
TESSERA_ALWAYS_INLINE void row_kernel(const Packed& k, const Epilogue& e, int row, const float* w,
                                      const Strip& s, int col0, int n, float* out) {
    const int count = N > 0 ? N : n;
    float acc[COLS_AVX2];
    std::fill(acc, acc + count, k.bias[row]);
    for (int t = 0; t < k.taps; ++t) {
        for (int c = 0; c < k.ci; ++c, w += ROWS) {
            const float wc = *w;
            const float* xp = s.x + t + col0 + static_cast<size_t>(c) * s.ldx;
            for (int j = 0; j < count; ++j)
                acc[j] += wc * xp[j];
        }
    }
    for (int j = 0; j < count; ++j)
        out[j] = finish(e, acc[j]);
}

#if TESSERA_HAVE_AVX2_DISPATCH
// One ROWS x COLS tile of Y = W X + bias, then the epilogue. The sixteen
// accumulators are named variables so that they stay in registers.
TESSERA_TARGET_AVX512 void tile_avx512(const Packed& k, const Epilogue& e, int tile,
                                       const Strip& s) {
    const int n = s.n;
    const __mmask16 m0 = n >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << n) - 1);
    const __mmask16 m1 = n >= 32  ? 0xFFFF
                         : n > 16 ? static_cast<__mmask16>((1u << (n - 16)) - 1)
                                  : 0;
    const float* bias = k.bias.data() + tile * ROWS;
    __m512 a00 = _mm512_set1_ps(bias[0]), a01 = a00, a10 = _mm512_set1_ps(bias[1]), a11 = a10;
    __m512 a20 = _mm512_set1_ps(bias[2]), a21 = a20, a30 = _mm512_set1_ps(bias[3]), a31 = a30;
    __m512 a40 = _mm512_set1_ps(bias[4]), a41 = a40, a50 = _mm512_set1_ps(bias[5]), a51 = a50;
    __m512 a60 = _mm512_set1_ps(bias[6]), a61 = a60, a70 = _mm512_set1_ps(bias[7]), a71 = a70;
    const float* w = k.w.data() + static_cast<size_t>(tile) * k.taps * k.ci * ROWS;
    for (int t = 0; t < k.taps; ++t) {
        const float* xp = s.x + t;
        for (int c = 0; c < k.ci; ++c, xp += s.ldx, w += ROWS) {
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
            TESSERA_ROW(2)
            TESSERA_ROW(3) TESSERA_ROW(4) TESSERA_ROW(5) TESSERA_ROW(6) TESSERA_ROW(7)
#undef TESSERA_ROW
        }
    }
    const int rows = std::min(ROWS, k.co - tile * ROWS);
    float* out = s.y + static_cast<size_t>(tile) * ROWS * s.ldy;
#define TESSERA_STORE(i)                                                       \
    if (i < rows) {                                                            \
        _mm512_mask_storeu_ps(out + i * s.ldy, m0, finish16(e, a##i##0));      \
        _mm512_mask_storeu_ps(out + i * s.ldy + 16, m1, finish16(e, a##i##1)); \
    }
    TESSERA_STORE(0)
    TESSERA_STORE(1)
    TESSERA_STORE(2)
    TESSERA_STORE(3) TESSERA_STORE(4) TESSERA_STORE(5) TESSERA_STORE(6) TESSERA_STORE(7)
#undef TESSERA_STORE
}

// Four rows by C columns of the tile, C / 8 registers a row: with C = 24,
// twelve accumulators (enough to hide the multiply-add latency) and three
// loads and four broadcasts per twelve multiply-adds.
template <int C>
TESSERA_TARGET_AVX2 TESSERA_ALWAYS_INLINE void quarter_avx2(const Packed& k, const Epilogue& e,
                                                            int tile, int r0, int rows,
                                                            const Strip& s, int c0) {
    constexpr int V = C / 8;
    const float* bias = k.bias.data() + tile * ROWS + r0;
    __m256 acc[4][V];
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
#pragma GCC unroll 3
        for (int v = 0; v < V; ++v)
            acc[r][v] = _mm256_set1_ps(bias[r]);
    }
    const float* w = k.w.data() + static_cast<size_t>(tile) * k.taps * k.ci * ROWS + r0;
    for (int t = 0; t < k.taps; ++t) {
        const float* xp = s.x + t + c0;
        for (int c = 0; c < k.ci; ++c, xp += s.ldx, w += ROWS) {
            __m256 x[V];
#pragma GCC unroll 3
            for (int v = 0; v < V; ++v)
                x[v] = _mm256_loadu_ps(xp + 8 * v);
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r) {
                const __m256 wr = _mm256_broadcast_ss(w + r);
#pragma GCC unroll 3
                for (int v = 0; v < V; ++v)
                    acc[r][v] = _mm256_fmadd_ps(wr, x[v], acc[r][v]);
            }
        }
    }
    float* out = s.y + static_cast<size_t>(tile * ROWS + r0) * s.ldy + c0;
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
        if (r0 + r >= rows)
            continue;
#pragma GCC unroll 3
        for (int v = 0; v < V; ++v)
            _mm256_storeu_ps(out + r * s.ldy + 8 * v, finish8(e, acc[r][v]));
    }
}

// The tile with 8-float registers, a quarter of four rows at a time: runs of
// 24 columns, then of 8. The loop has no masked loads or stores (slow on
// some processors); the columns past the last full 8 go through the portable
// kernel.
TESSERA_TARGET_AVX2 void tile_avx2(const Packed& k, const Epilogue& e, int tile, const Strip& s) {
    const int rows = std::min(ROWS, k.co - tile * ROWS);
    int c0 = 0;
    for (; c0 + 24 <= s.n; c0 += 24) {
        for (int r0 = 0; r0 < rows; r0 += 4)
            quarter_avx2<24>(k, e, tile, r0, rows, s, c0);
    }
    for (; c0 + 8 <= s.n; c0 += 8) {
        for (int r0 = 0; r0 < rows; r0 += 4)
            quarter_avx2<8>(k, e, tile, r0, rows, s, c0);
    }
    if (c0 < s.n) {
        const float* tile_w = k.w.data() + static_cast<size_t>(tile) * k.taps * k.ci * ROWS;
        for (int r = 0; r < rows; ++r) {
            row_kernel<0>(k, e, tile * ROWS + r, tile_w + r, s, c0, s.n - c0,
                          s.y + static_cast<size_t>(tile * ROWS + r) * s.ldy + c0);
        }
    }
}
#endif

// Portable path, for processors without AVX2: a full strip has the fixed trip
// count, which the compiler vectorises with the baseline's SSE2.
void tile_baseline(const Packed& k, const Epilogue& e, int tile, const Strip& s) {
    const int rows = std::min(ROWS, k.co - tile * ROWS);
    for (int r = 0; r < rows; ++r) {
        const float* w = k.w.data() + static_cast<size_t>(tile) * k.taps * k.ci * ROWS + r;
        float* out = s.y + static_cast<size_t>(tile * ROWS + r) * s.ldy;
        if (s.n == COLS) {
            row_kernel<COLS>(k, e, tile * ROWS + r, w, s, 0, s.n, out);
        } else {
            row_kernel<0>(k, e, tile * ROWS + r, w, s, 0, s.n, out);
        }
    }
}

void run_tile(SimdLevel level, const Packed& k, const Epilogue& e, int tile, const Strip& s) {
#if TESSERA_HAVE_AVX2_DISPATCH
    if (level == SimdLevel::avx512) {
        tile_avx512(k, e, tile, s);
        return;
    }
    if (level == SimdLevel::avx2) {
        tile_avx2(k, e, tile, s);
        return;
    }
#endif
    (void)level;
    tile_baseline(k, e, tile, s);
}

// Y = W x for a single position (the excitation blocks' 1 x 1 convolutions on
// their pooled [C, 1, 1] input), where a strip would fill one lane of 32 and
// the AVX2 tile hands every output to the portable row kernel. Four tiles at
// a time, so that four independent sums hide each multiply-add's latency;
// each output is summed in channel order like the tiles.
template <int GROUP>
TESSERA_ALWAYS_INLINE void vector_tiles(const Packed& k, const Epilogue& e, int tile0,
                                        const float* x, float* y) {
    float acc[GROUP][ROWS];
    for (int g = 0; g < GROUP; ++g)
        std::copy_n(k.bias.data() + (tile0 + g) * ROWS, ROWS, acc[g]);
    const size_t tile_size = static_cast<size_t>(k.ci) * ROWS;
    const float* w = k.w.data() + tile0 * tile_size;
    for (int c = 0; c < k.ci; ++c) {
        for (int g = 0; g < GROUP; ++g) {
            for (int r = 0; r < ROWS; ++r)
                acc[g][r] += w[g * tile_size + c * ROWS + r] * x[c];
        }
    }
    for (int g = 0; g < GROUP; ++g) {
        const int rows = std::min(ROWS, k.co - (tile0 + g) * ROWS);
        for (int r = 0; r < rows; ++r)
            y[(tile0 + g) * ROWS + r] = finish(e, acc[g][r]);
    }
}

TESSERA_ALWAYS_INLINE void vector_kernel(const Packed& k, const Epilogue& e, const float* x,
                                         float* y) {
    constexpr int GROUP = 4;
    int tile = 0;
    for (; tile + GROUP <= k.tiles; tile += GROUP)
        vector_tiles<GROUP>(k, e, tile, x, y);
    for (; tile < k.tiles; ++tile)
        vector_tiles<1>(k, e, tile, x, y);
}

void vector_baseline(const Packed& k, const Epilogue& e, const float* x, float* y) {
    vector_kernel(k, e, x, y);
}

TESSERA_TARGET_AVX2 void vector_avx2(const Packed& k, const Epilogue& e, const float* x, float* y) {
    vector_kernel(k, e, x, y);
}

TESSERA_TARGET_AVX512 void vector_avx512(const Packed& k, const Epilogue& e, const float* x,
                                         float* y) {
    vector_kernel(k, e, x, y);
}

// The horizontal padding of a row convolution (1 x K, unit strides); a 1 x 1
// convolution is one with K = 1 and none.
struct RowPadding {
    int left = 0, right = 0;

    static RowPadding from(const cv::dnn::LayerParams& params) {
        RowPadding pad;
        for (const char* name : {"stride", "dilation"}) {
            const std::string onnx = std::string(name) + "s";
            if (const auto* v = find_param(params, name, onnx.c_str())) {
                for (int i = 0; i < v->size(); ++i)
                    CV_Assert(v->get<int>(i) == 1);
            }
        }
        if (const auto* p = find_param(params, "pad", "pads")) {  // top, left, bottom, right
            CV_Assert(p->size() == 4 && p->get<int>(0) == 0 && p->get<int>(2) == 0);
            pad.left = p->get<int>(1);
            pad.right = p->get<int>(3);
            CV_Assert(pad.left >= 0 && pad.right >= 0);
        }
        CV_Assert(params.get<int>("group", 1) == 1);
        return pad;
    }
};

class PointwiseConvLayer : public cv::dnn::Layer {
  public:
    explicit PointwiseConvLayer(const cv::dnn::LayerParams& params) : cv::dnn::Layer(params) {
        CV_Assert(!blobs.empty() && blobs[0].dims == 4 && blobs[0].size[2] == 1 &&
                  blobs[0].type() == CV_32F);
        pad_ = RowPadding::from(params);
        k_.co = blobs[0].size[0];
        k_.ci = blobs[0].size[1];
        k_.taps = blobs[0].size[3];
        k_.tiles = (k_.co + ROWS - 1) / ROWS;
        // [co][ci][1][kw] -> [co][kw][ci], which packs as [co tile][tap][ci][ROWS].
        const int depth = k_.taps * k_.ci;
        std::vector<float> by_tap(static_cast<size_t>(k_.co) * depth);
        const float* src = blobs[0].ptr<float>();
        for (size_t o = 0; o < static_cast<size_t>(k_.co); ++o) {
            for (int c = 0; c < k_.ci; ++c) {
                for (int t = 0; t < k_.taps; ++t)
                    by_tap[o * depth + t * k_.ci + c] = src[(o * k_.ci + c) * k_.taps + t];
            }
        }
        k_.w = pack_panels(by_tap.data(), k_.co, depth, depth, 1, ROWS, k_.tiles);
        k_.bias = padded_bias(blobs, k_.co, k_.tiles * ROWS);
        e_ = Epilogue::from(params);
        blobs.clear();  // the packed copy is all the kernels read
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(inputs.size() == 1 && inputs[0].size() == 4 && inputs[0][1] == k_.ci &&
                  _out_w(inputs[0][3]) > 0);
        outputs.assign(1,
                       cv::dnn::MatShape{inputs[0][0], k_.co, inputs[0][2], _out_w(inputs[0][3])});
        return false;
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const cv::Mat& in = t.inputs[0];
        cv::Mat& out = t.outputs[0];
        if (k_.taps == 1 && pad_.left == 0 && pad_.right == 0) {
            // One picture row of every position: a 1 x 1 convolution is a
            // matrix product over the whole plane.
            const int positions = in.size[2] * in.size[3];
            run(in.ptr<float>(), in.size[0], 1, positions, positions, out.ptr<float>());
            return;
        }
        // A zero-padded copy of the rows, so that tap t of output x reads
        // column x + t: the row convolution is kw products over shifted rows.
        const int n = in.size[0], h = in.size[2], w = in.size[3];
        const int wp = w + pad_.left + pad_.right;
        padded_.assign(static_cast<size_t>(n) * k_.ci * h * wp, 0.0f);  // kept between forwards
        const size_t rows = static_cast<size_t>(n) * k_.ci * h;
        for (size_t r = 0; r < rows; ++r) {
            std::copy_n(in.ptr<float>() + r * w, w,
                        padded_.data() + r * wp + static_cast<size_t>(pad_.left));
        }
        run(padded_.data(), n, h, wp, _out_w(w), out.ptr<float>());
    }

  private:
    int _out_w(int iw) const { return iw + pad_.left + pad_.right - k_.taps + 1; }

    // Y = W X over `batch` inputs of `height` rows of `cols` output positions,
    // each row of the input `row_stride` floats.
    void run(const float* x, int batch, int height, int row_stride, int cols, float* y) const {
        if (height * cols == 1 && k_.taps == 1) {
            for (int b = 0; b < batch; ++b) {
                const float* xb = x + static_cast<size_t>(b) * k_.ci;
                float* yb = y + static_cast<size_t>(b) * k_.co;
                if (cpu_has_avx512f()) {
                    vector_avx512(k_, e_, xb, yb);
                } else if (cpu_has_avx2_fma()) {
                    vector_avx2(k_, e_, xb, yb);
                } else {
                    vector_baseline(k_, e_, xb, yb);
                }
            }
            return;
        }
        const SimdLevel level = simd_level();
        const int width = level == SimdLevel::avx2 ? COLS_AVX2 : COLS;
        const int strips = (cols + width - 1) / width;
        const size_t x_plane = static_cast<size_t>(height) * row_stride;
        const size_t y_plane = static_cast<size_t>(height) * cols;
        // One task per column strip: its slice of X stays in cache while
        // every tile of output channels passes over it.
        cv::parallel_for_(cv::Range(0, batch * height * strips), [&](const cv::Range& range) {
            for (int task = range.start; task < range.end; ++task) {
                const int b = task / (height * strips);
                const int row = task / strips % height;
                const int col0 = task % strips * width;
                Strip s{};
                s.x = x + static_cast<size_t>(b) * k_.ci * x_plane +
                      static_cast<size_t>(row) * row_stride + col0;
                s.ldx = x_plane;
                s.y = y + static_cast<size_t>(b) * k_.co * y_plane +
                      static_cast<size_t>(row) * cols + col0;
                s.ldy = y_plane;
                s.n = std::min(width, cols - col0);
                for (int tile = 0; tile < k_.tiles; ++tile)
                    run_tile(level, k_, e_, tile, s);
            }
        });
    }

    RowPadding pad_;
    Packed k_;
    Epilogue e_;
    std::vector<float> padded_;
};

}  // namespace

void register_pointwise_conv_layer() {
    cv::dnn::LayerFactory::registerLayer(POINTWISE_CONV_OP, create_layer<PointwiseConvLayer>);
    cv::dnn::LayerFactory::registerLayer(ROW_CONV_OP, create_layer<PointwiseConvLayer>);
}

}  // namespace tessera
