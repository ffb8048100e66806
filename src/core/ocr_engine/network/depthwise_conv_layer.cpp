#include "core/ocr_engine/network/depthwise_conv_layer.h"

#include <algorithm>
#include <mutex>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "core/ocr_engine/network/layer_support.h"
#include "core/ocr_engine/network/simd_dispatch.h"

#if TESSERA_HAVE_AVX2_DISPATCH
#include <immintrin.h>
#endif

namespace tessera {

namespace {

struct Geometry {
    int ih, iw, oh, ow, ph, pw, kh, kw, stride_h, stride_w, pad_t, pad_l;
};

// The zero-padded copy of one input plane that every kernel reads from.
TESSERA_ALWAYS_INLINE void pad_plane(const Geometry& g, const float* src, float* padded) {
    std::fill(padded, padded + static_cast<size_t>(g.ph) * g.pw, 0.0f);
    for (int y = 0; y < g.ih; ++y) {
        std::copy_n(src + static_cast<size_t>(y) * g.iw, g.iw,
                    padded + static_cast<size_t>(y + g.pad_t) * g.pw + g.pad_l);
    }
}

// One channel plane: a zero-padded copy keeps the inner loops free of bounds
// tests; each output row is accumulated tap by tap (it stays in L1 and the
// loop over it vectorises).
TESSERA_ALWAYS_INLINE void plane_kernel(const Geometry& g, const float* src, const float* w,
                                        float bias, float* padded, float* row, float* dst) {
    pad_plane(g, src, padded);
    for (int oy = 0; oy < g.oh; ++oy) {
        std::fill(row, row + g.ow, bias);
        for (int ky = 0; ky < g.kh; ++ky) {
            const float* line = padded + static_cast<size_t>(oy * g.stride_h + ky) * g.pw;
            for (int kx = 0; kx < g.kw; ++kx) {
                const float wk = w[ky * g.kw + kx];
                const float* s = line + kx;
                if (g.stride_w == 1) {
                    for (int ox = 0; ox < g.ow; ++ox)
                        row[ox] += wk * s[ox];
                } else {
                    for (int ox = 0; ox < g.ow; ++ox)
                        row[ox] += wk * s[ox * g.stride_w];
                }
            }
        }
        std::copy(row, row + g.ow, dst + static_cast<size_t>(oy) * g.ow);
    }
}

void plane_baseline(const Geometry& g, const float* src, const float* w, float bias, float* padded,
                    float* row, float* dst) {
    plane_kernel(g, src, w, bias, padded, row, dst);
}

#if TESSERA_HAVE_AVX2_DISPATCH
// With unit horizontal stride, 32 outputs of a row are accumulated in four
// registers over all taps, one load per multiply-add.
TESSERA_TARGET_AVX2 void plane_avx2(const Geometry& g, const float* src, const float* w, float bias,
                                    float* padded, float* row, float* dst) {
    if (g.stride_w != 1) {
        plane_kernel(g, src, w, bias, padded, row, dst);
        return;
    }
    pad_plane(g, src, padded);
    const __m256 b = _mm256_set1_ps(bias);
    for (int oy = 0; oy < g.oh; ++oy) {
        const float* base = padded + static_cast<size_t>(oy * g.stride_h) * g.pw;
        float* out = dst + static_cast<size_t>(oy) * g.ow;
        int ox = 0;
        for (; ox + 32 <= g.ow; ox += 32) {
            __m256 a0 = b, a1 = b, a2 = b, a3 = b;
            for (int ky = 0; ky < g.kh; ++ky) {
                const float* line = base + static_cast<size_t>(ky) * g.pw + ox;
                for (int kx = 0; kx < g.kw; ++kx) {
                    const __m256 wk = _mm256_set1_ps(w[ky * g.kw + kx]);
                    a0 = _mm256_fmadd_ps(wk, _mm256_loadu_ps(line + kx), a0);
                    a1 = _mm256_fmadd_ps(wk, _mm256_loadu_ps(line + kx + 8), a1);
                    a2 = _mm256_fmadd_ps(wk, _mm256_loadu_ps(line + kx + 16), a2);
                    a3 = _mm256_fmadd_ps(wk, _mm256_loadu_ps(line + kx + 24), a3);
                }
            }
            _mm256_storeu_ps(out + ox, a0);
            _mm256_storeu_ps(out + ox + 8, a1);
            _mm256_storeu_ps(out + ox + 16, a2);
            _mm256_storeu_ps(out + ox + 24, a3);
        }
        for (; ox + 8 <= g.ow; ox += 8) {
            __m256 a = b;
            for (int ky = 0; ky < g.kh; ++ky) {
                const float* line = base + static_cast<size_t>(ky) * g.pw + ox;
                for (int kx = 0; kx < g.kw; ++kx) {
                    a = _mm256_fmadd_ps(_mm256_set1_ps(w[ky * g.kw + kx]),
                                        _mm256_loadu_ps(line + kx), a);
                }
            }
            _mm256_storeu_ps(out + ox, a);
        }
        for (; ox < g.ow; ++ox) {
            float a = bias;
            for (int ky = 0; ky < g.kh; ++ky) {
                const float* line = base + static_cast<size_t>(ky) * g.pw + ox;
                for (int kx = 0; kx < g.kw; ++kx)
                    a += w[ky * g.kw + kx] * line[kx];
            }
            out[ox] = a;
        }
    }
}

// The same with 16-float registers and masked tails.
__attribute__((target("avx512f"))) void plane_avx512(const Geometry& g, const float* src,
                                                     const float* w, float bias, float* padded,
                                                     float* row, float* dst) {
    if (g.stride_w != 1) {
        plane_kernel(g, src, w, bias, padded, row, dst);
        return;
    }
    pad_plane(g, src, padded);
    const __m512 b = _mm512_set1_ps(bias);
    for (int oy = 0; oy < g.oh; ++oy) {
        const float* base = padded + static_cast<size_t>(oy * g.stride_h) * g.pw;
        float* out = dst + static_cast<size_t>(oy) * g.ow;
        for (int ox = 0; ox < g.ow; ox += 32) {
            const int n = std::min(32, g.ow - ox);
            const __mmask16 m0 = n >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << n) - 1);
            const __mmask16 m1 = n >= 32  ? 0xFFFF
                                 : n > 16 ? static_cast<__mmask16>((1u << (n - 16)) - 1)
                                          : 0;
            __m512 a0 = b, a1 = b;
            for (int ky = 0; ky < g.kh; ++ky) {
                const float* line = base + static_cast<size_t>(ky) * g.pw + ox;
                for (int kx = 0; kx < g.kw; ++kx) {
                    const __m512 wk = _mm512_set1_ps(w[ky * g.kw + kx]);
                    a0 = _mm512_fmadd_ps(wk, _mm512_maskz_loadu_ps(m0, line + kx), a0);
                    a1 = _mm512_fmadd_ps(wk, _mm512_maskz_loadu_ps(m1, line + kx + 16), a1);
                }
            }
            _mm512_mask_storeu_ps(out + ox, m0, a0);
            _mm512_mask_storeu_ps(out + ox + 16, m1, a1);
        }
    }
}
#else
void plane_avx512(const Geometry& g, const float* src, const float* w, float bias, float* padded,
                  float* row, float* dst) {
    plane_kernel(g, src, w, bias, padded, row, dst);
}
void plane_avx2(const Geometry& g, const float* src, const float* w, float bias, float* padded,
                float* row, float* dst) {
    plane_kernel(g, src, w, bias, padded, row, dst);
}
#endif

// Depthwise 2-D convolution over NCHW float tensors: weights [C, 1, kh, kw],
// optional bias [C], ONNX attributes strides, pads (top, left, bottom,
// right), dilations 1.
class DepthwiseConvLayer : public cv::dnn::Layer {
  public:
    explicit DepthwiseConvLayer(const cv::dnn::LayerParams& params) : cv::dnn::Layer(params) {
        CV_Assert(!blobs.empty() && blobs[0].dims == 4 && blobs[0].size[1] == 1 &&
                  blobs[0].type() == CV_32F);
        channels_ = blobs[0].size[0];
        kh_ = blobs[0].size[2];
        kw_ = blobs[0].size[3];
        bias_.assign(channels_, 0.0f);
        if (blobs.size() > 1) {
            CV_Assert(blobs[1].total() == static_cast<size_t>(channels_) &&
                      blobs[1].type() == CV_32F);
            std::copy_n(blobs[1].ptr<float>(), channels_, bias_.begin());
        }
        // OpenCV's importer renames the ONNX attributes (strides -> stride, ...).
        auto attr = [&](const char* onnx_name, const char* cv_name) -> const cv::dnn::DictValue* {
            if (params.has(cv_name))
                return &params.get(cv_name);
            if (params.has(onnx_name))
                return &params.get(onnx_name);
            return nullptr;
        };
        if (const auto* sv = attr("strides", "stride")) {
            const auto& s = *sv;
            stride_h_ = s.get<int>(0);
            stride_w_ = s.size() > 1 ? s.get<int>(1) : stride_h_;
        }
        if (const auto* pv = attr("pads", "pad")) {
            const auto& p = *pv;
            CV_Assert(p.size() == 4);
            pad_t_ = p.get<int>(0);
            pad_l_ = p.get<int>(1);
            pad_b_ = p.get<int>(2);
            pad_r_ = p.get<int>(3);
        }
        if (const auto* dv = attr("dilations", "dilation")) {
            const auto& d = *dv;
            for (int i = 0; i < d.size(); ++i)
                CV_Assert(d.get<int>(i) == 1);
        }
        if (params.has("group"))
            CV_Assert(params.get<int>("group") == channels_);
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(inputs.size() == 1 && inputs[0].size() == 4 && inputs[0][1] == channels_);
        const int oh = (inputs[0][2] + pad_t_ + pad_b_ - kh_) / stride_h_ + 1;
        const int ow = (inputs[0][3] + pad_l_ + pad_r_ - kw_) / stride_w_ + 1;
        outputs.assign(1, cv::dnn::MatShape{inputs[0][0], channels_, oh, ow});
        return false;
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const cv::Mat& in = t.inputs[0];
        cv::Mat& out = t.outputs[0];
        const int n = in.size[0], ih = in.size[2], iw = in.size[3];
        const int oh = out.size[2], ow = out.size[3];
        const int ph = ih + pad_t_ + pad_b_, pw = iw + pad_l_ + pad_r_;
        const int planes = n * channels_;

        const Geometry g{ih, iw, oh, ow, ph, pw, kh_, kw_, stride_h_, stride_w_, pad_t_, pad_l_};
        const bool avx2 = cpu_has_avx2_fma();
        const bool avx512 = cpu_has_avx512f();
        cv::parallel_for_(cv::Range(0, planes), [&](const cv::Range& range) {
            std::vector<float> padded(static_cast<size_t>(ph) * pw);
            std::vector<float> row(ow);
            for (int p = range.start; p < range.end; ++p) {
                const int c = p % channels_;
                const float* src = in.ptr<float>() + static_cast<size_t>(p) * ih * iw;
                float* dst = out.ptr<float>() + static_cast<size_t>(p) * oh * ow;
                const float* w = blobs[0].ptr<float>() + static_cast<size_t>(c) * kh_ * kw_;
                if (avx512) {
                    plane_avx512(g, src, w, bias_[c], padded.data(), row.data(), dst);
                } else if (avx2) {
                    plane_avx2(g, src, w, bias_[c], padded.data(), row.data(), dst);
                } else {
                    plane_baseline(g, src, w, bias_[c], padded.data(), row.data(), dst);
                }
            }
        });
    }

  private:
    int channels_ = 0, kh_ = 0, kw_ = 0;
    int stride_h_ = 1, stride_w_ = 1;
    int pad_t_ = 0, pad_l_ = 0, pad_b_ = 0, pad_r_ = 0;
    std::vector<float> bias_;
};

}  // namespace

void register_depthwise_conv_layer() {
    static std::once_flag once;
    std::call_once(once, [] {
        cv::dnn::LayerFactory::registerLayer(DEPTHWISE_CONV_OP, create_layer<DepthwiseConvLayer>);
    });
}

}  // namespace tessera
