#include "core/ocr_engine/network/last_axis_layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <opencv2/dnn.hpp>
#include <opencv2/dnn/layer.details.hpp>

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

bool same_shape_in_place(const std::vector<cv::dnn::MatShape>& inputs, int channels,
                         std::vector<cv::dnn::MatShape>& outputs) {
    CV_Assert(inputs.size() == 1 && !inputs[0].empty() &&
              (channels == 0 || inputs[0].back() == channels));
    outputs = inputs;
    return true;  // row by row: may run in place
}

class LastAxisAffineLayer : public cv::dnn::Layer {
  public:
    explicit LastAxisAffineLayer(const cv::dnn::LayerParams& params) : cv::dnn::Layer(params) {
        CV_Assert(!blobs.empty());
        affine_.read(params, blobs, channels_);
    }

    static cv::Ptr<cv::dnn::Layer> create(cv::dnn::LayerParams& params) {
        return cv::Ptr<cv::dnn::Layer>(new LastAxisAffineLayer(params));
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        return same_shape_in_place(inputs, channels_, outputs);
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        std::vector<cv::Mat> inputs, outputs;
        inputs_arr.getMatVector(inputs);
        outputs_arr.getMatVector(outputs);
        const float* src = inputs[0].ptr<float>();
        float* dst = outputs[0].ptr<float>();
        const size_t rows = inputs[0].total() / channels_;
        for (size_t r = 0; r < rows; ++r, src += channels_, dst += channels_)
            affine_.apply(src, dst, channels_, 0.0f, 1.0f);
    }

  private:
    ChannelAffine affine_;
    int channels_ = 0;
};

class LayerNormLayer : public cv::dnn::Layer {
  public:
    explicit LayerNormLayer(const cv::dnn::LayerParams& params)
        : cv::dnn::Layer(params), epsilon_(params.get<float>("epsilon", 1e-5f)) {
        affine_.read(params, blobs, channels_);
    }

    static cv::Ptr<cv::dnn::Layer> create(cv::dnn::LayerParams& params) {
        return cv::Ptr<cv::dnn::Layer>(new LayerNormLayer(params));
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        return same_shape_in_place(inputs, channels_, outputs);
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        std::vector<cv::Mat> inputs, outputs;
        inputs_arr.getMatVector(inputs);
        outputs_arr.getMatVector(outputs);
        const cv::Mat& in = inputs[0];
        const int channels = in.size[in.dims - 1];
        const size_t rows = in.total() / channels;
        const float* src = in.ptr<float>();
        float* dst = outputs[0].ptr<float>();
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
    ChannelAffine affine_;
    int channels_ = 0;  // 0 without scale and bias: any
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

    static cv::Ptr<cv::dnn::Layer> create(cv::dnn::LayerParams& params) {
        return cv::Ptr<cv::dnn::Layer>(new SqueezeLayer(params));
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
        std::vector<cv::Mat> inputs, outputs;
        inputs_arr.getMatVector(inputs);
        outputs_arr.getMatVector(outputs);
        if (outputs[0].data != inputs[0].data)
            std::memcpy(outputs[0].data, inputs[0].data, inputs[0].total() * inputs[0].elemSize());
    }

  private:
    std::vector<int> axes_;
};

}  // namespace

void register_last_axis_layers() {
    static std::once_flag once;
    std::call_once(once, [] {
        cv::dnn::LayerFactory::registerLayer(LAST_AXIS_AFFINE_OP, LastAxisAffineLayer::create);
        cv::dnn::LayerFactory::registerLayer(LAYER_NORM_OP, LayerNormLayer::create);
        cv::dnn::LayerFactory::registerLayer(SQUEEZE_OP, SqueezeLayer::create);
    });
}

}  // namespace tessera
