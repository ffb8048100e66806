#include "core/ocr_engine/network/depthwise_conv_layer.h"

#include <algorithm>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "core/ocr_engine/network/epilogue.h"
#include "core/ocr_engine/network/layer_support.h"
#include "core/ocr_engine/network/simd_dispatch.h"

namespace tessera {

namespace {

struct Geometry {
    int ih, iw, oh, ow, ph, pw, kh, kw, stride_h, stride_w, pad_t, pad_l;
};

// Whether the AVX-512 kernels can read the input plane itself: unit
// horizontal stride, taps and padding at most 16 columns (a register). The
// other kernels read a zero-padded copy.
bool reads_plane_itself(const Geometry& g) {
    return g.stride_w == 1 && g.kw <= 16 && g.pad_l <= 16 && g.pw - g.iw - g.pad_l <= 16;
}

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
// loop over it vectorises), then finished by the epilogue.
TESSERA_ALWAYS_INLINE void plane_kernel(const Geometry& g, const Epilogue& e, const float* src,
                                        const float* w, float bias, float* padded, float* row,
                                        float* dst) {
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
        float* out = dst + static_cast<size_t>(oy) * g.ow;
        for (int ox = 0; ox < g.ow; ++ox)
            out[ox] = finish(e, row[ox]);
    }
}

void plane_baseline(const Geometry& g, const Epilogue& e, const float* src, const float* w,
                    float bias, float* padded, float* row, float* dst) {
    plane_kernel(g, e, src, w, bias, padded, row, dst);
}

#if TESSERA_HAVE_AVX2_DISPATCH
// N registers of a row's outputs at once, each tap one broadcast and N
// multiply-adds: eight independent sums hide the multiply-add latency that
// bounds a loop with fewer.
template <int N>
TESSERA_TARGET_AVX2 inline void row_chunk_avx2(const Geometry& g, const Epilogue& e,
                                               const float* base, const float* w, float bias,
                                               float* out) {
    __m256 acc[N];
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i)
        acc[i] = _mm256_set1_ps(bias);
    for (int ky = 0; ky < g.kh; ++ky) {
        const float* line = base + static_cast<size_t>(ky) * g.pw;
        for (int kx = 0; kx < g.kw; ++kx) {
            const __m256 wk = _mm256_set1_ps(w[ky * g.kw + kx]);
#pragma GCC unroll 8
            for (int i = 0; i < N; ++i)
                acc[i] = _mm256_fmadd_ps(wk, _mm256_loadu_ps(line + kx + 8 * i), acc[i]);
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i)
        _mm256_storeu_ps(out + 8 * i, finish8(e, acc[i]));
}

// Two output rows of unit vertical stride at once, as row_pair_avx512 below
// does: each input line loaded serves both rows.
template <int N>
TESSERA_TARGET_AVX2 inline void row_pair_avx2(const Geometry& g, const Epilogue& e,
                                              const float* base, const float* w, float bias,
                                              float* out) {
    __m256 up[N], down[N];
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i)
        up[i] = down[i] = _mm256_set1_ps(bias);
    for (int iy = 0; iy <= g.kh; ++iy) {
        const float* line = base + static_cast<size_t>(iy) * g.pw;
        const bool upper = iy<g.kh, lower = iy> 0;
        for (int kx = 0; kx < g.kw; ++kx) {
            const __m256 wu = _mm256_set1_ps(upper ? w[iy * g.kw + kx] : 0.0f);
            const __m256 wd = _mm256_set1_ps(lower ? w[(iy - 1) * g.kw + kx] : 0.0f);
#pragma GCC unroll 8
            for (int i = 0; i < N; ++i) {
                const __m256 v = _mm256_loadu_ps(line + kx + 8 * i);
                if (upper)
                    up[i] = _mm256_fmadd_ps(wu, v, up[i]);
                if (lower)
                    down[i] = _mm256_fmadd_ps(wd, v, down[i]);
            }
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
        _mm256_storeu_ps(out + 8 * i, finish8(e, up[i]));
        _mm256_storeu_ps(out + g.ow + 8 * i, finish8(e, down[i]));
    }
}

// With unit horizontal stride: two rows by 32 outputs at a time (or one row
// by 64), then by 8, then one by one.
TESSERA_TARGET_AVX2 void plane_avx2(const Geometry& g, const Epilogue& e, const float* src,
                                    const float* w, float bias, float* padded, float* row,
                                    float* dst) {
    if (g.stride_w != 1) {
        plane_kernel(g, e, src, w, bias, padded, row, dst);
        return;
    }
    pad_plane(g, src, padded);
    for (int oy = 0; oy < g.oh;) {
        const int rows = g.stride_h == 1 && oy + 1 < g.oh ? 2 : 1;
        const float* base = padded + static_cast<size_t>(oy * g.stride_h) * g.pw;
        float* out = dst + static_cast<size_t>(oy) * g.ow;
        int ox = 0;
        if (rows == 2) {
            for (; ox + 32 <= g.ow; ox += 32)
                row_pair_avx2<4>(g, e, base + ox, w, bias, out + ox);
            for (; ox + 8 <= g.ow; ox += 8)
                row_pair_avx2<1>(g, e, base + ox, w, bias, out + ox);
        } else {
            for (; ox + 64 <= g.ow; ox += 64)
                row_chunk_avx2<8>(g, e, base + ox, w, bias, out + ox);
            for (; ox + 8 <= g.ow; ox += 8)
                row_chunk_avx2<1>(g, e, base + ox, w, bias, out + ox);
        }
        for (int r = 0; r < rows; ++r) {
            for (int x = ox; x < g.ow; ++x) {
                float a = bias;
                for (int ky = 0; ky < g.kh; ++ky) {
                    const float* line = base + static_cast<size_t>(r + ky) * g.pw + x;
                    for (int kx = 0; kx < g.kw; ++kx)
                        a += w[ky * g.kw + kx] * line[kx];
                }
                out[r * g.ow + x] = finish(e, a);
            }
        }
        oy += rows;
    }
}

// The same with 16-float registers, reading the input plane itself: the
// padding is the lanes of masked loads (which touch no memory) and the rows
// that are skipped, which give the same sums as the zeros they stand for.
// A mask holds the lanes of a register that tap kx reads inside the row and
// that are outputs. Of a chunk's N registers, only the first and the last two
// can reach past a row's ends (a chunk is at most 128 outputs, the padding at
// most 16 columns a side); the others load whole, as masked loads cost more.
// m[kx], m[kw + kx] and m[2 kw + kx] are the masks of the first, the second
// last and the last register.
template <int N>
TESSERA_TARGET_AVX512 TESSERA_ALWAYS_INLINE __m512 load_lanes(int i, const __mmask16* m, int kw,
                                                              int kx, const float* p) {
    if (i == 0)
        return _mm512_maskz_loadu_ps(m[kx], p);
    if (i >= N - 2)
        return _mm512_maskz_loadu_ps(m[(i == N - 1 ? 2 : 1) * kw + kx], p);
    return _mm512_loadu_ps(p);
}

template <int N>
TESSERA_TARGET_AVX512 inline void row_chunk_avx512(const Geometry& g, const Epilogue& e,
                                                   const float* src, int iy0, int x0,
                                                   const float* w, float bias, const __mmask16* m,
                                                   __mmask16 last, float* out) {
    __m512 acc[N];
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i)
        acc[i] = _mm512_set1_ps(bias);
    for (int ky = 0; ky < g.kh; ++ky) {
        const int iy = iy0 + ky;
        if (iy < 0 || iy >= g.ih)
            continue;
        const float* line = src + static_cast<ptrdiff_t>(iy) * g.iw + x0;
        for (int kx = 0; kx < g.kw; ++kx) {
            const __m512 wk = _mm512_set1_ps(w[ky * g.kw + kx]);
#pragma GCC unroll 8
            for (int i = 0; i < N; ++i) {
                acc[i] =
                    _mm512_fmadd_ps(wk, load_lanes<N>(i, m, g.kw, kx, line + kx + 16 * i), acc[i]);
            }
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i)
        _mm512_mask_storeu_ps(out + 16 * i, i == N - 1 ? last : 0xFFFF, finish16(e, acc[i]));
}

// Two output rows of unit vertical stride at once: each input line loaded
// serves both, tap ky of the upper row and ky - 1 of the lower, so the loads
// per multiply-add halve. The taps are summed in the one-row order.
template <int N>
TESSERA_TARGET_AVX512 inline void row_pair_avx512(const Geometry& g, const Epilogue& e,
                                                  const float* src, int iy0, int x0, const float* w,
                                                  float bias, const __mmask16* m, __mmask16 last,
                                                  float* out) {
    __m512 up[N], down[N];
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i)
        up[i] = down[i] = _mm512_set1_ps(bias);
    for (int r = 0; r <= g.kh; ++r) {
        const int iy = iy0 + r;
        if (iy < 0 || iy >= g.ih)
            continue;
        const float* line = src + static_cast<ptrdiff_t>(iy) * g.iw + x0;
        const bool upper = r<g.kh, lower = r> 0;
        for (int kx = 0; kx < g.kw; ++kx) {
            const __m512 wu = _mm512_set1_ps(upper ? w[r * g.kw + kx] : 0.0f);
            const __m512 wd = _mm512_set1_ps(lower ? w[(r - 1) * g.kw + kx] : 0.0f);
#pragma GCC unroll 8
            for (int i = 0; i < N; ++i) {
                const __m512 v = load_lanes<N>(i, m, g.kw, kx, line + kx + 16 * i);
                if (upper)
                    up[i] = _mm512_fmadd_ps(wu, v, up[i]);
                if (lower)
                    down[i] = _mm512_fmadd_ps(wd, v, down[i]);
            }
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
        const __mmask16 keep = i == N - 1 ? last : 0xFFFF;
        _mm512_mask_storeu_ps(out + 16 * i, keep, finish16(e, up[i]));
        _mm512_mask_storeu_ps(out + g.ow + 16 * i, keep, finish16(e, down[i]));
    }
}

TESSERA_TARGET_AVX512 void plane_avx512(const Geometry& g, const Epilogue& e, const float* src,
                                        const float* w, float bias, float* padded, float* row,
                                        float* dst) {
    if (!reads_plane_itself(g)) {
        plane_kernel(g, e, src, w, bias, padded, row, dst);
        return;
    }
    constexpr int MAX_REGS = 8;
    for (int ox = 0; ox < g.ow; ox += 16 * MAX_REGS) {
        const int n = std::min(16 * MAX_REGS, g.ow - ox);
        const int regs = (n + 15) / 16;
        const int tail = n - (regs - 1) * 16;
        const __mmask16 last =
            tail == 16 ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << tail) - 1);
        // Reads start at column x0 + kx; lane l of register i reads column
        // x0 + kx + 16 i + l, which must lie in [0, iw).
        const int x0 = ox - g.pad_l;
        // The lanes of the first, the second last and the last register
        // whose column lies inside the row and which are outputs.
        __mmask16 m[3 * 16];
        for (int end = 0; end < 3; ++end) {
            const int i = end == 0 ? 0 : std::max(0, regs - 3 + end);
            const int outputs = std::min(16, n - 16 * i);
            for (int kx = 0; kx < g.kw; ++kx) {
                const int start = x0 + kx + 16 * i;  // the column lane 0 reads
                const int lo = std::clamp(-start, 0, 16);
                const int hi = std::clamp(std::min(g.iw - start, outputs), 0, 16);
                m[end * g.kw + kx] =
                    static_cast<__mmask16>(hi > lo ? ((1u << hi) - 1) & ~((1u << lo) - 1) : 0u);
            }
        }
        for (int oy = 0; oy < g.oh;) {
            const bool pair = g.stride_h == 1 && oy + 1 < g.oh;
            const int iy0 = oy * g.stride_h - g.pad_t;
            float* o = dst + static_cast<size_t>(oy) * g.ow + ox;
#define TESSERA_CHUNK(n)                                                  \
    case n:                                                               \
        if (pair) {                                                       \
            row_pair_avx512<n>(g, e, src, iy0, x0, w, bias, m, last, o);  \
        } else {                                                          \
            row_chunk_avx512<n>(g, e, src, iy0, x0, w, bias, m, last, o); \
        }                                                                 \
        break;
            switch (regs) {
                TESSERA_CHUNK(8)
                TESSERA_CHUNK(7)
                TESSERA_CHUNK(6)
                TESSERA_CHUNK(5)
                TESSERA_CHUNK(4)
                TESSERA_CHUNK(3)
                TESSERA_CHUNK(2)
                TESSERA_CHUNK(1)
            }
#undef TESSERA_CHUNK
            oy += pair ? 2 : 1;
        }
    }
}
#else
void plane_avx512(const Geometry& g, const Epilogue& e, const float* src, const float* w,
                  float bias, float* padded, float* row, float* dst) {
    plane_kernel(g, e, src, w, bias, padded, row, dst);
}
void plane_avx2(const Geometry& g, const Epilogue& e, const float* src, const float* w, float bias,
                float* padded, float* row, float* dst) {
    plane_kernel(g, e, src, w, bias, padded, row, dst);
}
#endif

// Depthwise 2-D convolution over NCHW float tensors: weights [C, 1, kh, kw],
// optional bias [C], ONNX attributes strides, pads (top, left, bottom,
// right), dilations 1; the element-wise chain after it in its epilogue.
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
        if (const auto* sv = find_param(params, "stride", "strides")) {
            const auto& s = *sv;
            stride_h_ = s.get<int>(0);
            stride_w_ = s.size() > 1 ? s.get<int>(1) : stride_h_;
        }
        if (const auto* pv = find_param(params, "pad", "pads")) {
            const auto& p = *pv;
            CV_Assert(p.size() == 4);
            pad_t_ = p.get<int>(0);
            pad_l_ = p.get<int>(1);
            pad_b_ = p.get<int>(2);
            pad_r_ = p.get<int>(3);
        }
        if (const auto* dv = find_param(params, "dilation", "dilations")) {
            const auto& d = *dv;
            for (int i = 0; i < d.size(); ++i)
                CV_Assert(d.get<int>(i) == 1);
        }
        if (params.has("group"))
            CV_Assert(params.get<int>("group") == channels_);
        e_ = Epilogue::from(params);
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
        const bool padded_copy = !avx512 || !reads_plane_itself(g);
        cv::parallel_for_(cv::Range(0, planes), [&](const cv::Range& range) {
            std::vector<float> padded(padded_copy ? static_cast<size_t>(ph) * pw : 0);
            std::vector<float> row(padded_copy ? ow : 0);
            for (int p = range.start; p < range.end; ++p) {
                const int c = p % channels_;
                const float* src = in.ptr<float>() + static_cast<size_t>(p) * ih * iw;
                float* dst = out.ptr<float>() + static_cast<size_t>(p) * oh * ow;
                const float* w = blobs[0].ptr<float>() + static_cast<size_t>(c) * kh_ * kw_;
                if (avx512) {
                    plane_avx512(g, e_, src, w, bias_[c], padded.data(), row.data(), dst);
                } else if (avx2) {
                    plane_avx2(g, e_, src, w, bias_[c], padded.data(), row.data(), dst);
                } else {
                    plane_baseline(g, e_, src, w, bias_[c], padded.data(), row.data(), dst);
                }
            }
        });
    }

  private:
    int channels_ = 0, kh_ = 0, kw_ = 0;
    int stride_h_ = 1, stride_w_ = 1;
    int pad_t_ = 0, pad_l_ = 0, pad_b_ = 0, pad_r_ = 0;
    std::vector<float> bias_;
    Epilogue e_;
};

}  // namespace

void register_depthwise_conv_layer() {
    cv::dnn::LayerFactory::registerLayer(DEPTHWISE_CONV_OP, create_layer<DepthwiseConvLayer>);
}

}  // namespace tessera
