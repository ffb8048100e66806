#include "core/ocr_engine/network/linear_layer.h"

#include <algorithm>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "core/ocr_engine/network/layer_support.h"
#include "core/ocr_engine/network/simd_dispatch.h"

#if TESSERA_HAVE_AVX2_DISPATCH
#include <immintrin.h>
#endif

namespace tessera {

namespace {

constexpr int PANEL = 16;      // output columns per packed panel
constexpr int BLOCK_ROWS = 6;  // rows of x per micro-kernel call

// W as panels of PANEL columns, [panel][k][PANEL], zero past the last column;
// an even number of panels, so the AVX-512 kernel can take them in pairs.
struct Weights {
    std::vector<float> panels;
    std::vector<float> bias;  // padded like the panels
    int k = 0, n = 0, count = 0;
};

// Rows [0, rows) of a block, their outputs in columns [col, col + width).
struct Block {
    const float* x[BLOCK_ROWS];
    float* y[BLOCK_ROWS];
    int rows;
};

// Copies the first `width` of `count` computed columns out (tail panels).
TESSERA_ALWAYS_INLINE void store_partial(const float* tile, int count, float* y, int width) {
    std::copy_n(tile, std::min(width, count), y);
}

void block_baseline(const Weights& w, const Block& b, int panel, int width) {
    for (int r = 0; r < b.rows; ++r) {
        float acc[PANEL];
        std::copy_n(w.bias.data() + panel * PANEL, PANEL, acc);
        const float* wp = w.panels.data() + static_cast<size_t>(panel) * w.k * PANEL;
        for (int k = 0; k < w.k; ++k, wp += PANEL) {
            const float xv = b.x[r][k];
            for (int j = 0; j < PANEL; ++j)
                acc[j] += xv * wp[j];
        }
        store_partial(acc, PANEL, b.y[r], width);
    }
}

#if TESSERA_HAVE_AVX2_DISPATCH
// Six rows by one panel: twelve accumulators, two loads and six broadcasts
// per twelve multiply-adds.
TESSERA_TARGET_AVX2 void block_avx2(const Weights& w, const Block& b, int panel, int width) {
    const float* bias = w.bias.data() + panel * PANEL;
    __m256 acc[BLOCK_ROWS][2];
#pragma GCC unroll 6
    for (int r = 0; r < BLOCK_ROWS; ++r) {
        acc[r][0] = _mm256_loadu_ps(bias);
        acc[r][1] = _mm256_loadu_ps(bias + 8);
    }
    const float* wp = w.panels.data() + static_cast<size_t>(panel) * w.k * PANEL;
    for (int k = 0; k < w.k; ++k, wp += PANEL) {
        const __m256 w0 = _mm256_loadu_ps(wp);
        const __m256 w1 = _mm256_loadu_ps(wp + 8);
#pragma GCC unroll 6
        for (int r = 0; r < BLOCK_ROWS; ++r) {
            const __m256 xv = _mm256_broadcast_ss(b.x[r] + k);
            acc[r][0] = _mm256_fmadd_ps(xv, w0, acc[r][0]);
            acc[r][1] = _mm256_fmadd_ps(xv, w1, acc[r][1]);
        }
    }
    // Constant row indices (a loop to b.rows would keep acc in memory, stored
    // at every step of the loop above).
#pragma GCC unroll 6
    for (int r = 0; r < BLOCK_ROWS; ++r) {
        if (r >= b.rows)
            continue;
        if (width >= PANEL) {
            _mm256_storeu_ps(b.y[r], acc[r][0]);
            _mm256_storeu_ps(b.y[r] + 8, acc[r][1]);
        } else {
            float tile[PANEL];
            _mm256_storeu_ps(tile, acc[r][0]);
            _mm256_storeu_ps(tile + 8, acc[r][1]);
            store_partial(tile, PANEL, b.y[r], width);
        }
    }
}

// Six rows by two panels, one 16-float register per row and panel.
TESSERA_TARGET_AVX512 void block_pair_avx512(const Weights& w, const Block& b, int panel,
                                             int width) {
    const float* bias = w.bias.data() + panel * PANEL;
    __m512 acc[BLOCK_ROWS][2];
#pragma GCC unroll 6
    for (int r = 0; r < BLOCK_ROWS; ++r) {
        acc[r][0] = _mm512_loadu_ps(bias);
        acc[r][1] = _mm512_loadu_ps(bias + PANEL);
    }
    const float* w0p = w.panels.data() + static_cast<size_t>(panel) * w.k * PANEL;
    const float* w1p = w0p + static_cast<size_t>(w.k) * PANEL;
    for (int k = 0; k < w.k; ++k) {
        const __m512 w0 = _mm512_loadu_ps(w0p + k * PANEL);
        const __m512 w1 = _mm512_loadu_ps(w1p + k * PANEL);
#pragma GCC unroll 6
        for (int r = 0; r < BLOCK_ROWS; ++r) {
            const __m512 xv = _mm512_set1_ps(b.x[r][k]);
            acc[r][0] = _mm512_fmadd_ps(xv, w0, acc[r][0]);
            acc[r][1] = _mm512_fmadd_ps(xv, w1, acc[r][1]);
        }
    }
#pragma GCC unroll 6
    for (int r = 0; r < BLOCK_ROWS; ++r) {
        if (r >= b.rows)
            continue;
        if (width >= 2 * PANEL) {
            _mm512_storeu_ps(b.y[r], acc[r][0]);
            _mm512_storeu_ps(b.y[r] + PANEL, acc[r][1]);
        } else {
            float tile[2 * PANEL];
            _mm512_storeu_ps(tile, acc[r][0]);
            _mm512_storeu_ps(tile + PANEL, acc[r][1]);
            store_partial(tile, 2 * PANEL, b.y[r], width);
        }
    }
}
#endif

class LinearLayer : public cv::dnn::Layer {
  public:
    explicit LinearLayer(const cv::dnn::LayerParams& params) : cv::dnn::Layer(params) {
        CV_Assert(!blobs.empty() && blobs[0].dims == 2 && blobs[0].type() == CV_32F);
        w_.k = blobs[0].size[0];
        w_.n = blobs[0].size[1];
        w_.count = (w_.n + 2 * PANEL - 1) / (2 * PANEL) * 2;
        w_.panels = pack_panels(blobs[0].ptr<float>(), w_.n, w_.k, 1, w_.n, PANEL, w_.count);
        w_.bias = padded_bias(blobs, w_.n, w_.count * PANEL);
        blobs.clear();  // the packed copy is all the kernels read
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(inputs.size() == 1 && !inputs[0].empty() && inputs[0].back() == w_.k);
        outputs.assign(1, inputs[0]);
        outputs[0].back() = w_.n;
        return false;
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const float* x = t.inputs[0].ptr<float>();
        float* y = t.outputs[0].ptr<float>();
        const int rows = static_cast<int>(t.inputs[0].total() / w_.k);
        const SimdLevel level = simd_level();
        // A task per pair of panels: its weights stay in cache while every
        // block of rows passes.
        const int pairs = w_.count / 2;
        cv::parallel_for_(cv::Range(0, pairs), [&](const cv::Range& range) {
            for (int pair = range.start; pair < range.end; ++pair) {
                for (int r0 = 0; r0 < rows; r0 += BLOCK_ROWS) {
                    Block b;
                    b.rows = std::min(BLOCK_ROWS, rows - r0);
                    for (int r = 0; r < BLOCK_ROWS; ++r) {
                        const int row = r0 + std::min(r, b.rows - 1);
                        b.x[r] = x + static_cast<size_t>(row) * w_.k;
                        b.y[r] = y + static_cast<size_t>(row) * w_.n;
                    }
                    _block_pair(level, b, 2 * pair);
                }
            }
        });
    }

  private:
    void _block_pair(SimdLevel level, Block b, int panel) const {
        const int col = panel * PANEL;
        for (int r = 0; r < BLOCK_ROWS; ++r)
            b.y[r] += col;
        const int width = w_.n - col;
#if TESSERA_HAVE_AVX2_DISPATCH
        if (level == SimdLevel::avx512) {
            block_pair_avx512(w_, b, panel, width);
            return;
        }
#endif
        for (int p = 0; p < 2 && p * PANEL < width; ++p) {
            Block half = b;
            for (int r = 0; r < BLOCK_ROWS; ++r)
                half.y[r] += p * PANEL;
#if TESSERA_HAVE_AVX2_DISPATCH
            if (level == SimdLevel::avx2) {
                block_avx2(w_, half, panel + p, width - p * PANEL);
                continue;
            }
#endif
            block_baseline(w_, half, panel + p, width - p * PANEL);
        }
        (void)level;
    }

    Weights w_;
};

}  // namespace

void register_linear_layer() {
    cv::dnn::LayerFactory::registerLayer(LINEAR_OP, create_layer<LinearLayer>);
}

}  // namespace tessera
