#include "core/ocr_engine/pointwise_layer.h"

#include <algorithm>
#include <mutex>
#include <opencv2/core/utility.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/dnn/layer.details.hpp>

namespace tessera {

namespace {

class PointwiseLayer : public cv::dnn::Layer {
  public:
    explicit PointwiseLayer(const cv::dnn::LayerParams& params)
        : cv::dnn::Layer(params),
          a1_(params.get<float>("a1", 1.0f)),
          b1_(params.get<float>("b1", 0.0f)),
          a2_(params.get<float>("a2", 1.0f)),
          b2_(params.get<float>("b2", 0.0f)),
          hard_swish_(params.get<int>("hard_swish", 0) != 0) {}

    static cv::Ptr<cv::dnn::Layer> create(cv::dnn::LayerParams& params) {
        return cv::Ptr<cv::dnn::Layer>(new PointwiseLayer(params));
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        CV_Assert(inputs.size() == 1);
        outputs = inputs;
        return true;  // element-wise: may run in place
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        std::vector<cv::Mat> inputs, outputs;
        inputs_arr.getMatVector(inputs);
        outputs_arr.getMatVector(outputs);
        const float* src = inputs[0].ptr<float>();
        float* dst = outputs[0].ptr<float>();
        const int total = static_cast<int>(inputs[0].total());
        constexpr int CHUNK = 16384;
        cv::parallel_for_(cv::Range(0, (total + CHUNK - 1) / CHUNK), [&](const cv::Range& r) {
            const int begin = r.start * CHUNK;
            const int end = std::min(total, r.end * CHUNK);
            if (hard_swish_) {
                for (int i = begin; i < end; ++i) {
                    const float x = a1_ * src[i] + b1_;
                    const float h = x * std::min(std::max(x + 3.0f, 0.0f), 6.0f) / 6.0f;
                    dst[i] = a2_ * h + b2_;
                }
            } else {
                for (int i = begin; i < end; ++i)
                    dst[i] = a2_ * (a1_ * src[i] + b1_) + b2_;
            }
        });
    }

  private:
    float a1_, b1_, a2_, b2_;
    bool hard_swish_;
};

}  // namespace

void register_pointwise_layer() {
    static std::once_flag once;
    std::call_once(
        once, [] { cv::dnn::LayerFactory::registerLayer(POINTWISE_OP, PointwiseLayer::create); });
}

}  // namespace tessera
