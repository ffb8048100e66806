#pragma once

#include <memory>
#include <opencv2/dnn.hpp>
#include <string>

#include "core/utils/result.h"

// The PP-OCR recognition network on OpenCV's dnn module: one net for every
// input width, so the weights are held once and a line of a width not seen
// before costs a re-shape of the net, not a new graph.
namespace tessera {

class RecNetwork {
  public:
    struct Options {
        // Our layers in place of OpenCV's slower ones (same results to float
        // rounding); off runs OpenCV's layers alone, the reference.
        bool fast_layers = true;
    };

    // Imports the model for inputs `height` pixels high.
    static Result<std::unique_ptr<RecNetwork>> load(const std::string& model_bytes, int height,
                                                    const Options& options);

    // The output for one 1 x 3 x height x W blob, W a multiple of 8: one row
    // of class scores per step. Throws cv::Exception when OpenCV fails.
    cv::Mat forward(const cv::Mat& blob);

    // The rows are logits, not probabilities (the final softmax was dropped).
    bool outputs_logits() const { return logits_; }
    // Whether the shipped graph imported as it is (a newer OpenCV).
    bool uses_dynamic_graph() const { return dynamic_; }

  private:
    RecNetwork() = default;

    cv::dnn::Net net_;
    bool logits_ = false;
    bool dynamic_ = false;
};

}  // namespace tessera
