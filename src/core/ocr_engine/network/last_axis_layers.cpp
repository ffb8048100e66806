#include "core/ocr_engine/network/last_axis_layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ocr_engine/network/layer_support.h"

namespace tessera {

namespace {

// The scale and bias blobs of the last-axis layers, each optional.
struct ChannelAffine {
    cv::Mat scale, bias;

    void read(const cv::dnn::LayerParams& params, const std::vector<cv::Mat>& blobs,
              int& channels) {
        const bool has_scale = params.get<int>("scale", 0) != 0;
        const bool has_bias = params.get<int>("bias", 0) != 0;
        CV_Assert(blobs.size() == static_cast<size_t>(has_scale) + has_bias);
        size_t next = 0;
        if (has_scale)
            scale = blobs[next++];
        if (has_bias)
            bias = blobs[next++];
        if (channels == 0 && !blobs.empty())
            channels = static_cast<int>(blobs[0].total());
        for (const cv::Mat& b : blobs)
            CV_Assert(b.type() == CV_32F && static_cast<int>(b.total()) == channels);
    }

    // dst = (src - shift) * factor, then scaled and biased per channel.
    void apply(const float* src, float* dst, int channels, float shift, float factor) const {
        const float* s = scale.empty() ? nullptr : scale.ptr<float>();
        const float* b = bias.empty() ? nullptr : bias.ptr<float>();
        for (int c = 0; c < channels; ++c) {
            const float v = (src[c] - shift) * factor;
            dst[c] = (s ? v * s[c] : v) + (b ? b[c] : 0.0f);
        }
    }
};

// A layer over the last axis with the optional scale and bias blobs.
class LastAxisLayer : public cv::dnn::Layer {
  public:
    explicit LastAxisLayer(const cv::dnn::LayerParams& params) : cv::dnn::Layer(params) {
        affine_.read(params, blobs, channels_);
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(channels_ == 0 ||
                  (inputs.size() == 1 && !inputs[0].empty() && inputs[0].back() == channels_));
        return same_shape_in_place(inputs, outputs);  // row by row
    }

  protected:
    ChannelAffine affine_;
    int channels_ = 0;  // 0 without scale and bias: any
};

class LastAxisAffineLayer : public LastAxisLayer {
  public:
    explicit LastAxisAffineLayer(const cv::dnn::LayerParams& params) : LastAxisLayer(params) {
        CV_Assert(channels_ > 0);
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const float* src = t.inputs[0].ptr<float>();
        float* dst = t.outputs[0].ptr<float>();
        const size_t rows = t.inputs[0].total() / channels_;
        for (size_t r = 0; r < rows; ++r, src += channels_, dst += channels_)
            affine_.apply(src, dst, channels_, 0.0f, 1.0f);
    }
};

class LayerNormLayer : public LastAxisLayer {
  public:
    explicit LayerNormLayer(const cv::dnn::LayerParams& params)
        : LastAxisLayer(params), epsilon_(params.get<float>("epsilon", 1e-5f)) {}

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const cv::Mat& in = t.inputs[0];
        const int channels = in.size[in.dims - 1];
        const size_t rows = in.total() / channels;
        const float* src = in.ptr<float>();
        float* dst = t.outputs[0].ptr<float>();
        for (size_t r = 0; r < rows; ++r, src += channels, dst += channels) {
            // In double, as the two-pass mean and variance of the graph it replaces.
            double mean = 0.0;
            for (int c = 0; c < channels; ++c)
                mean += src[c];
            mean /= channels;
            double var = 0.0;
            for (int c = 0; c < channels; ++c)
                var += (src[c] - mean) * (src[c] - mean);
            var /= channels;
            affine_.apply(src, dst, channels, static_cast<float>(mean),
                          static_cast<float>(1.0 / std::sqrt(var + epsilon_)));
        }
    }

  private:
    float epsilon_;
};

class SqueezeLayer : public cv::dnn::Layer {
  public:
    explicit SqueezeLayer(const cv::dnn::LayerParams& params) : cv::dnn::Layer(params) {
        CV_Assert(params.has("axes"));
        const cv::dnn::DictValue& axes = params.get("axes");
        for (int i = 0; i < axes.size(); ++i)
            axes_.push_back(axes.get<int>(i));
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(inputs.size() == 1);
        const int rank = static_cast<int>(inputs[0].size());
        std::vector<bool> drop(rank, false);
        for (int a : axes_) {
            const int axis = a < 0 ? a + rank : a;
            CV_Assert(axis >= 0 && axis < rank && inputs[0][axis] == 1);
            drop[axis] = true;
        }
        cv::dnn::MatShape out;
        for (int i = 0; i < rank; ++i) {
            if (!drop[i])
                out.push_back(inputs[0][i]);
        }
        outputs.assign(1, out);
        return false;
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        LayerTensors t(inputs_arr, outputs_arr);
        const cv::Mat& in = t.inputs[0];
        if (t.outputs[0].data != in.data)
            std::memcpy(t.outputs[0].data, in.data, in.total() * in.elemSize());
    }

  private:
    std::vector<int> axes_;
};

}  // namespace

void register_last_axis_layers() {
    cv::dnn::LayerFactory::registerLayer(LAST_AXIS_AFFINE_OP, create_layer<LastAxisAffineLayer>);
    cv::dnn::LayerFactory::registerLayer(LAYER_NORM_OP, create_layer<LayerNormLayer>);
    cv::dnn::LayerFactory::registerLayer(SQUEEZE_OP, create_layer<SqueezeLayer>);
}

}  // namespace tessera
