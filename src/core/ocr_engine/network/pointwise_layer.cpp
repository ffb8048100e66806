#include "core/ocr_engine/network/pointwise_layer.h"

#include <algorithm>
#include <opencv2/core/hal/hal.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/dnn/all_layers.hpp>

#include "core/ocr_engine/network/layer_support.h"
#include "core/ocr_engine/network/simd_dispatch.h"

namespace tessera {

namespace {

struct Coefficients {
    float a1, b1, a2, b2;
    bool hard_swish;
};

TESSERA_ALWAYS_INLINE void apply_kernel(const Coefficients& k, const float* src, float* dst,
                                        int n) {
    if (k.hard_swish) {
        for (int i = 0; i < n; ++i) {
            const float x = k.a1 * src[i] + k.b1;
            const float h = x * std::min(std::max(x + 3.0f, 0.0f), 6.0f) / 6.0f;
            dst[i] = k.a2 * h + k.b2;
        }
    } else {
        for (int i = 0; i < n; ++i)
            dst[i] = k.a2 * (k.a1 * src[i] + k.b1) + k.b2;
    }
}

void apply_baseline(const Coefficients& k, const float* src, float* dst, int n) {
    apply_kernel(k, src, dst, n);
}

TESSERA_TARGET_AVX2 void apply_avx2(const Coefficients& k, const float* src, float* dst, int n) {
    apply_kernel(k, src, dst, n);
}

void apply(const Coefficients& k, const float* src, float* dst, int n) {
    if (cpu_has_avx2_fma()) {
        apply_avx2(k, src, dst, n);
    } else {
        apply_baseline(k, src, dst, n);
    }
}

// x / (1 + exp(-beta x)), a block at a time through OpenCV's vectorised exp.
void swish(float beta, const float* src, float* dst, int n) {
    constexpr int BLOCK = 256;
    float e[BLOCK];
    for (int i0 = 0; i0 < n; i0 += BLOCK) {
        const int m = std::min(BLOCK, n - i0);
        for (int i = 0; i < m; ++i)
            e[i] = -beta * src[i0 + i];
        cv::hal::exp32f(e, e, m);
        for (int i = 0; i < m; ++i)
            dst[i0 + i] = src[i0 + i] / (1.0f + e[i]);
    }
}

// An element-wise activation layer, so that OpenCV can fuse it into the
// convolution before it (through forwardSlice) and save one more pass over
// the tensor; alone, it runs over the tensor in chunks.
class ElementwiseLayer : public cv::dnn::ActivationLayer {
  public:
    explicit ElementwiseLayer(const cv::dnn::LayerParams& params) { setParamsFrom(params); }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        return same_shape_in_place(inputs, outputs);
    }

    void forwardSlice(const float* src, float* dst, int len, size_t plane, int cn0,
                      int cn1) const override {
        for (int c = cn0; c < cn1; ++c, src += plane, dst += plane)
            _apply(src, dst, len);
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const float* src = t.inputs[0].ptr<float>();
        float* dst = t.outputs[0].ptr<float>();
        const int total = static_cast<int>(t.inputs[0].total());
        constexpr int CHUNK = 16384;
        cv::parallel_for_(cv::Range(0, (total + CHUNK - 1) / CHUNK), [&](const cv::Range& r) {
            const int begin = r.start * CHUNK;
            const int end = std::min(total, r.end * CHUNK);
            _apply(src + begin, dst + begin, end - begin);
        });
    }

  private:
    virtual void _apply(const float* src, float* dst, int n) const = 0;
};

class PointwiseLayer : public ElementwiseLayer {
  public:
    explicit PointwiseLayer(const cv::dnn::LayerParams& params)
        : ElementwiseLayer(params),
          k_{params.get<float>("a1", 1.0f), params.get<float>("b1", 0.0f),
             params.get<float>("a2", 1.0f), params.get<float>("b2", 0.0f),
             params.get<int>("hard_swish", 0) != 0} {}

  private:
    void _apply(const float* src, float* dst, int n) const override { apply(k_, src, dst, n); }

    Coefficients k_;
};

class SwishLayer : public ElementwiseLayer {
  public:
    explicit SwishLayer(const cv::dnn::LayerParams& params)
        : ElementwiseLayer(params), beta_(params.get<float>("beta", 1.0f)) {}

  private:
    void _apply(const float* src, float* dst, int n) const override { swish(beta_, src, dst, n); }

    float beta_;
};

}  // namespace

void register_pointwise_layer() {
    cv::dnn::LayerFactory::registerLayer(POINTWISE_OP, create_layer<PointwiseLayer>);
    cv::dnn::LayerFactory::registerLayer(SWISH_OP, create_layer<SwishLayer>);
}

}  // namespace tessera
