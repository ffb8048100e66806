#include "core/ocr_engine/network/attention_layer.h"

#include <algorithm>
#include <opencv2/core/hal/hal.hpp>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "core/ocr_engine/network/layer_support.h"
#include "core/ocr_engine/network/simd_dispatch.h"

namespace tessera {

namespace {

struct Shape {
    int steps, heads, dim;
    float scale;
};

// One head of one sample. q, k and v are copied out with the head's width
// padded to a multiple of 16 (zeros), k transposed, so that every inner loop
// runs over a contiguous, padded row and vectorises at any SIMD level.
TESSERA_ALWAYS_INLINE void head_kernel(const Shape& s, const float* qkv, int head, float* out,
                                       std::vector<float>& scratch) {
    const int t = s.steps;
    const int dp = (s.dim + 15) / 16 * 16;
    const int tp = (t + 15) / 16 * 16;
    const size_t row = static_cast<size_t>(3) * s.heads * s.dim;
    scratch.assign(static_cast<size_t>(t) * dp * 2 + static_cast<size_t>(dp) * tp + tp, 0.0f);
    float* q = scratch.data();
    float* v = q + static_cast<size_t>(t) * dp;
    float* kt = v + static_cast<size_t>(t) * dp;
    float* p = kt + static_cast<size_t>(dp) * tp;
    for (int i = 0; i < t; ++i) {
        const float* r = qkv + i * row + static_cast<size_t>(head) * s.dim;
        for (int d = 0; d < s.dim; ++d) {
            q[i * dp + d] = r[d] * s.scale;
            kt[d * tp + i] = r[s.heads * s.dim + d];
            v[i * dp + d] = r[2 * s.heads * s.dim + d];
        }
    }
    std::vector<float> o(dp);
    for (int i = 0; i < t; ++i) {
        std::fill(p, p + tp, 0.0f);
        for (int d = 0; d < s.dim; ++d) {
            const float qd = q[i * dp + d];
            const float* kd = kt + static_cast<size_t>(d) * tp;
            for (int j = 0; j < tp; ++j)
                p[j] += qd * kd[j];
        }
        const float top = *std::max_element(p, p + t);
        for (int j = 0; j < t; ++j)
            p[j] -= top;
        cv::hal::exp32f(p, p, t);
        float sum = 0.0f;
        for (int j = 0; j < t; ++j)
            sum += p[j];
        const float inv = 1.0f / sum;
        std::fill(o.begin(), o.end(), 0.0f);
        for (int j = 0; j < t; ++j) {
            const float pj = p[j] * inv;
            const float* vj = v + static_cast<size_t>(j) * dp;
            for (int d = 0; d < dp; ++d)
                o[d] += pj * vj[d];
        }
        std::copy_n(o.begin(), s.dim,
                    out + static_cast<size_t>(i) * s.heads * s.dim + head * s.dim);
    }
}

void head_baseline(const Shape& s, const float* qkv, int head, float* out,
                   std::vector<float>& scratch) {
    head_kernel(s, qkv, head, out, scratch);
}

TESSERA_TARGET_AVX2 void head_avx2(const Shape& s, const float* qkv, int head, float* out,
                                   std::vector<float>& scratch) {
    head_kernel(s, qkv, head, out, scratch);
}

TESSERA_TARGET_AVX512 void head_avx512(const Shape& s, const float* qkv, int head, float* out,
                                       std::vector<float>& scratch) {
    head_kernel(s, qkv, head, out, scratch);
}

class AttentionLayer : public cv::dnn::Layer {
  public:
    explicit AttentionLayer(const cv::dnn::LayerParams& params)
        : cv::dnn::Layer(params),
          heads_(params.get<int>("heads")),
          dim_(params.get<int>("dim")),
          scale_(params.get<float>("scale")) {
        CV_Assert(heads_ > 0 && dim_ > 0);
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(inputs.size() == 1 && inputs[0].size() == 3 && inputs[0][2] == 3 * heads_ * dim_);
        outputs.assign(1, cv::dnn::MatShape{inputs[0][0], inputs[0][1], heads_ * dim_});
        return false;
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const cv::Mat& in = t.inputs[0];
        cv::Mat& out = t.outputs[0];
        const int batch = in.size[0];
        const Shape s{in.size[1], heads_, dim_, scale_};
        const SimdLevel level = simd_level();
        cv::parallel_for_(cv::Range(0, batch * heads_), [&](const cv::Range& range) {
            std::vector<float> scratch;
            for (int task = range.start; task < range.end; ++task) {
                const int n = task / heads_;
                const float* qkv =
                    in.ptr<float>() + static_cast<size_t>(n) * in.size[1] * in.size[2];
                float* y = out.ptr<float>() + static_cast<size_t>(n) * s.steps * heads_ * dim_;
                const int head = task % heads_;
                if (level == SimdLevel::avx512) {
                    head_avx512(s, qkv, head, y, scratch);
                } else if (level == SimdLevel::avx2) {
                    head_avx2(s, qkv, head, y, scratch);
                } else {
                    head_baseline(s, qkv, head, y, scratch);
                }
            }
        });
    }

  private:
    int heads_, dim_;
    float scale_;
};

}  // namespace

void register_attention_layer() {
    cv::dnn::LayerFactory::registerLayer(ATTENTION_OP, create_layer<AttentionLayer>);
}

}  // namespace tessera
