#pragma once

#include <algorithm>
#include <opencv2/dnn.hpp>
#include <opencv2/dnn/layer.details.hpp>
#include <vector>

// What every one of our dnn layers needs from OpenCV's layer interface.
namespace tessera {

// The factory function OpenCV's layer registry takes.
template <class Layer>
cv::Ptr<cv::dnn::Layer> create_layer(cv::dnn::LayerParams& params) {
    return cv::Ptr<cv::dnn::Layer>(new Layer(params));
}

// A layer attribute under OpenCV's name for it or under the ONNX one (OpenCV's
// importer renames some: strides -> stride, pads -> pad, ...), or null.
inline const cv::dnn::DictValue* find_param(const cv::dnn::LayerParams& params, const char* cv_name,
                                            const char* onnx_name) {
    if (params.has(cv_name))
        return &params.get(cv_name);
    return params.has(onnx_name) ? &params.get(onnx_name) : nullptr;
}

// A forward's input and output tensors.
struct LayerTensors {
    LayerTensors(cv::InputArrayOfArrays in, cv::OutputArrayOfArrays out) {
        in.getMatVector(inputs);
        out.getMatVector(outputs);
    }
    std::vector<cv::Mat> inputs, outputs;
};

// getMemoryShapes of a one-input element-wise layer: the input's shape, and
// the output may share the input's memory.
inline bool same_shape_in_place(const std::vector<cv::dnn::MatShape>& inputs,
                                std::vector<cv::dnn::MatShape>& outputs) {
    CV_Assert(inputs.size() == 1 && !inputs[0].empty());
    outputs = inputs;
    return true;
}

// Packs a weight matrix for kernels that compute `panel` outputs at a time:
// element (lane l, depth d), read at src[l * lane_stride + d * depth_stride],
// goes to [l / panel][d][l % panel]; `panels` panels, zero past `lanes`.
inline std::vector<float> pack_panels(const float* src, int lanes, int depth, size_t lane_stride,
                                      size_t depth_stride, int panel, int panels) {
    std::vector<float> out(static_cast<size_t>(panels) * depth * panel, 0.0f);
    for (int l = 0; l < lanes; ++l) {
        for (int d = 0; d < depth; ++d) {
            out[(static_cast<size_t>(l / panel) * depth + d) * panel + l % panel] =
                src[l * lane_stride + d * depth_stride];
        }
    }
    return out;
}

// The optional bias blob, zero-padded to `padded` values.
inline std::vector<float> padded_bias(const std::vector<cv::Mat>& blobs, int count, int padded) {
    std::vector<float> bias(static_cast<size_t>(padded), 0.0f);
    if (blobs.size() > 1) {
        CV_Assert(blobs[1].total() == static_cast<size_t>(count) && blobs[1].type() == CV_32F);
        std::copy_n(blobs[1].ptr<float>(), count, bias.begin());
    }
    return bias;
}

}  // namespace tessera
