#include "core/ocr_engine/network/tensor_layers.h"

#include <algorithm>
#include <array>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "core/ocr_engine/network/layer_support.h"

namespace tessera {

namespace {

// Runs body(p) for every plane p, a few planes of `plane` values per piece of
// work: small tensors run on one thread, where handing them out would cost
// more than the work.
template <class Body>
void for_planes(int planes, size_t plane, Body body) {
    if (planes <= 0)
        return;
    constexpr size_t VALUES_PER_PIECE = 32768;
    const int per_piece = static_cast<int>(std::clamp<size_t>(
        VALUES_PER_PIECE / std::max<size_t>(plane, 1), 1, static_cast<size_t>(planes)));
    const int pieces = (planes + per_piece - 1) / per_piece;
    auto run = [&](const cv::Range& r) {
        for (int p = r.start * per_piece; p < std::min(planes, r.end * per_piece); ++p)
            body(p);
    };
    if (pieces == 1) {
        run(cv::Range(0, 1));
    } else {
        cv::parallel_for_(cv::Range(0, pieces), run);
    }
}

// The sums of `count` (at most 8) planes of n values. Each plane is added up
// in order, as OpenCV's pooling does, so that both give the same values; the
// planes go side by side, so that their additions overlap instead of each
// waiting on the one before.
void plane_sums(const float* src, size_t n, int count, float* sums) {
    constexpr int GROUP = 8;
    float acc[GROUP] = {};
    for (size_t i = 0; i < n; ++i) {
        for (int j = 0; j < count; ++j)
            acc[j] += src[j * n + i];
    }
    std::copy_n(acc, count, sums);
}

class GlobalAveragePoolLayer : public cv::dnn::Layer {
  public:
    explicit GlobalAveragePoolLayer(const cv::dnn::LayerParams& params) : cv::dnn::Layer(params) {}

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(inputs.size() == 1 && inputs[0].size() == 4);
        outputs.assign(1, cv::dnn::MatShape{inputs[0][0], inputs[0][1], 1, 1});
        return false;
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const cv::Mat& in = t.inputs[0];
        const size_t plane = static_cast<size_t>(in.size[2]) * in.size[3];
        const int planes = in.size[0] * in.size[1];
        const float* src = in.ptr<float>();
        float* dst = t.outputs[0].ptr<float>();
        const float inverse = 1.0f / static_cast<float>(plane);
        constexpr int GROUP = 8;
        for_planes((planes + GROUP - 1) / GROUP, plane * GROUP, [&](int g) {
            const int first = g * GROUP, count = std::min(GROUP, planes - first);
            plane_sums(src + first * plane, plane, count, dst + first);
            for (int j = 0; j < count; ++j)
                dst[first + j] *= inverse;
        });
    }
};

class ChannelScaleLayer : public cv::dnn::Layer {
  public:
    explicit ChannelScaleLayer(const cv::dnn::LayerParams& params) : cv::dnn::Layer(params) {}

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(inputs.size() == 2 && inputs[0].size() == 4 && inputs[1].size() == 4 &&
                  inputs[1][0] == inputs[0][0] && inputs[1][1] == inputs[0][1] &&
                  inputs[1][2] == 1 && inputs[1][3] == 1);
        outputs.assign(1, inputs[0]);
        return true;  // value by value, so the output may take the input's place
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const cv::Mat& in = t.inputs[0];
        const size_t plane = static_cast<size_t>(in.size[2]) * in.size[3];
        const float* src = in.ptr<float>();
        const float* scale = t.inputs[1].ptr<float>();
        float* dst = t.outputs[0].ptr<float>();
        for_planes(in.size[0] * in.size[1], plane, [&](int p) {
            const float s = scale[p];
            const float* x = src + p * plane;
            float* y = dst + p * plane;
            for (size_t i = 0; i < plane; ++i)
                y[i] = x[i] * s;
        });
    }
};

// The two values of an ints attribute.
std::array<int, 2> pair_param(const cv::dnn::LayerParams& params, const char* cv_name,
                              const char* onnx_name) {
    const cv::dnn::DictValue* v = find_param(params, cv_name, onnx_name);
    CV_Assert(v && v->size() == 2);
    return {v->get<int>(0), v->get<int>(1)};
}

class AveragePoolLayer : public cv::dnn::Layer {
  public:
    explicit AveragePoolLayer(const cv::dnn::LayerParams& params)
        : cv::dnn::Layer(params),
          kernel_(pair_param(params, "kernel_size", "kernel_shape")),
          stride_(pair_param(params, "stride", "strides")) {
        CV_Assert(kernel_[0] > 0 && kernel_[1] > 0 && stride_[0] > 0 && stride_[1] > 0);
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(inputs.size() == 1 && inputs[0].size() == 4 && inputs[0][2] >= kernel_[0] &&
                  inputs[0][3] >= kernel_[1]);
        outputs.assign(1, cv::dnn::MatShape{inputs[0][0], inputs[0][1],
                                            (inputs[0][2] - kernel_[0]) / stride_[0] + 1,
                                            (inputs[0][3] - kernel_[1]) / stride_[1] + 1});
        return false;
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const cv::Mat& in = t.inputs[0];
        cv::Mat& out = t.outputs[0];
        const int ih = in.size[2], iw = in.size[3], oh = out.size[2], ow = out.size[3];
        const float inverse = 1.0f / static_cast<float>(kernel_[0] * kernel_[1]);
        for_planes(in.size[0] * in.size[1], static_cast<size_t>(ih) * iw, [&](int p) {
            const float* src = in.ptr<float>() + static_cast<size_t>(p) * ih * iw;
            float* dst = out.ptr<float>() + static_cast<size_t>(p) * oh * ow;
            // Tap by tap over a run of outputs (a loop the compiler
            // vectorises), each sum still taken in the window's row order.
            constexpr int RUN = 256;
            float sum[RUN];
            for (int oy = 0; oy < oh; ++oy) {
                for (int ox0 = 0; ox0 < ow; ox0 += RUN) {
                    const int n = std::min(RUN, ow - ox0);
                    std::fill(sum, sum + n, 0.0f);
                    for (int ky = 0; ky < kernel_[0]; ++ky) {
                        const float* row = src + static_cast<size_t>(oy * stride_[0] + ky) * iw +
                                           static_cast<size_t>(ox0) * stride_[1];
                        for (int kx = 0; kx < kernel_[1]; ++kx) {
                            for (int i = 0; i < n; ++i)
                                sum[i] += row[i * stride_[1] + kx];
                        }
                    }
                    float* out_row = dst + static_cast<size_t>(oy) * ow + ox0;
                    for (int i = 0; i < n; ++i)
                        out_row[i] = sum[i] * inverse;
                }
            }
        });
    }

  private:
    std::array<int, 2> kernel_, stride_;
};

class TransposeLayer : public cv::dnn::Layer {
  public:
    explicit TransposeLayer(const cv::dnn::LayerParams& params) : cv::dnn::Layer(params) {
        const char* name = params.has("order") ? "order" : "perm";
        CV_Assert(params.has(name));
        const cv::dnn::DictValue& v = params.get(name);
        for (int i = 0; i < v.size(); ++i)
            perm_.push_back(v.get<int>(i));
        CV_Assert(!perm_.empty() && perm_.size() <= 4);
        std::vector<bool> seen(perm_.size(), false);
        for (int axis : perm_) {
            CV_Assert(axis >= 0 && axis < static_cast<int>(perm_.size()) && !seen[axis]);
            seen[axis] = true;
        }
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(inputs.size() == 1 && inputs[0].size() == perm_.size());
        cv::dnn::MatShape out;
        for (int axis : perm_)
            out.push_back(inputs[0][axis]);
        outputs.assign(1, out);
        return false;
    }

    // Walks the output in order; each output axis steps through the input by
    // the stride of the input axis it came from.
    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const cv::Mat& in = t.inputs[0];
        const int rank = static_cast<int>(perm_.size());
        std::array<size_t, 4> in_stride{}, size{1, 1, 1, 1}, step{};
        size_t s = 1;
        for (int a = rank - 1; a >= 0; --a) {
            in_stride[a] = s;
            s *= in.size[a];
        }
        const int pad = 4 - rank;  // output axes padded in front to rank 4
        for (int a = 0; a < rank; ++a) {
            size[pad + a] = in.size[perm_[a]];
            step[pad + a] = in_stride[perm_[a]];
        }
        const float* src = in.ptr<float>();
        float* dst = t.outputs[0].ptr<float>();
        for (size_t i0 = 0; i0 < size[0]; ++i0) {
            for (size_t i1 = 0; i1 < size[1]; ++i1) {
                for (size_t i2 = 0; i2 < size[2]; ++i2) {
                    const float* from = src + i0 * step[0] + i1 * step[1] + i2 * step[2];
                    for (size_t i3 = 0; i3 < size[3]; ++i3)
                        *dst++ = from[i3 * step[3]];
                }
            }
        }
    }

  private:
    std::vector<int> perm_;
};

}  // namespace

void register_tensor_layers() {
    cv::dnn::LayerFactory::registerLayer(GLOBAL_AVERAGE_POOL_OP,
                                         create_layer<GlobalAveragePoolLayer>);
    cv::dnn::LayerFactory::registerLayer(CHANNEL_SCALE_OP, create_layer<ChannelScaleLayer>);
    cv::dnn::LayerFactory::registerLayer(AVERAGE_POOL_OP, create_layer<AveragePoolLayer>);
    cv::dnn::LayerFactory::registerLayer(TRANSPOSE_OP, create_layer<TransposeLayer>);
}

}  // namespace tessera
