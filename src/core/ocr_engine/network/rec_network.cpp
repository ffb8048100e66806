#include "core/ocr_engine/network/rec_network.h"

#include <opencv2/core/utils/logger.hpp>

#include "core/ocr_engine/network/rec_model_prep.h"

namespace tessera {

namespace {

// The width the prepared graph is imported at; any other re-shapes it.
constexpr int IMPORT_WIDTH = 320;

// OpenCV logs its own import errors; we report ours, so keep it quiet meanwhile.
class QuietOpenCvLog {
  public:
    QuietOpenCvLog()
        : previous_(cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT)) {}
    ~QuietOpenCvLog() { cv::utils::logging::setLogLevel(previous_); }

  private:
    cv::utils::logging::LogLevel previous_;
};

cv::dnn::Net net_from_bytes(const std::string& bytes) {
    cv::dnn::Net net = cv::dnn::readNetFromONNX(bytes.data(), bytes.size());
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    return net;
}

}  // namespace

Result<std::unique_ptr<RecNetwork>> RecNetwork::load(const std::string& model_bytes, int height,
                                                     const Options& options) {
    using Loaded = Result<std::unique_ptr<RecNetwork>>;
    register_rec_layers();
    std::unique_ptr<RecNetwork> rec(new RecNetwork());
    QuietOpenCvLog quiet;
    try {
        rec->net_ = net_from_bytes(model_bytes);
        rec->dynamic_ = !rec->net_.empty();
    } catch (const cv::Exception&) {
        rec->dynamic_ = false;  // expected on OpenCV 4.6: the prepared graph takes over
    }
    if (rec->dynamic_)
        return Loaded::ok(std::move(rec));
    const Result<PreparedModel> prepared =
        prepare_rec_model(model_bytes, height, IMPORT_WIDTH, options.fast_layers);
    if (!prepared)
        return Loaded::fail("cannot prepare the recognition model: " + prepared.error());
    try {
        rec->net_ = net_from_bytes(prepared->bytes);
    } catch (const cv::Exception& e) {
        return Loaded::fail(std::string("OpenCV cannot import the recognition model: ") + e.what());
    }
    rec->logits_ = prepared->outputs_logits;
    return Loaded::ok(std::move(rec));
}

cv::Mat RecNetwork::forward(const cv::Mat& blob) {
    net_.setInput(blob);
    return net_.forward();
}

}  // namespace tessera
