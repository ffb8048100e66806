#pragma once

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <opencv2/dnn.hpp>
#include <string>
#include <vector>

#include "core/ocr_engine/ctc_decoder.h"
#include "core/ocr_engine/line_pipeline.h"

namespace tessera {

// PP-OCR line recognition on OpenCV's dnn module: trim the line to its text
// columns, scale it to height 48, pad it to a width bucket, run the model and
// decode greedily. OpenCV 4.6 cannot import the shipped model with its dynamic
// width, so each bucket gets its own prepared graph, built on first use.
class PaddleLineRecognizer : public LinePipeline {
  public:
    struct Options {
        // Lines are zero-padded up to a multiple of this width; each width
        // costs one prepared graph (about 25 MB), built on first use in about
        // 0.3 s. 64 px keeps the padding small and the affix lines of one
        // screen resolution within a dozen graphs.
        int bucket_step = 64;
        // Prepared graphs kept; the least recently used one goes first.
        int max_cached_widths = 12;
        // Our depthwise and element-wise layers in place of OpenCV's slower
        // ones (same results); off runs OpenCV's layers alone, the reference.
        bool fast_layers = true;
    };

    // Reads the model and dictionary and checks them with one forward. On
    // failure returns nullptr and a clear error text.
    static std::unique_ptr<PaddleLineRecognizer> load(const std::string& model_path,
                                                      const std::string& dictionary_path,
                                                      std::string& error);
    static std::unique_ptr<PaddleLineRecognizer> load(const std::string& model_path,
                                                      const std::string& dictionary_path,
                                                      const Options& options, std::string& error);

    LineReading read_line(const cv::Mat& image) override;
    // Several lines in one call, grouped by bucket width so that each graph is
    // looked up once; the prepared graphs take one line per forward.
    std::vector<LineReading> read_lines(const std::vector<cv::Mat>& images) override;

    int bucket_width(int scaled_width) const;
    // Whether the shipped graph imported as it is (a newer OpenCV).
    bool uses_dynamic_graph() const { return dynamic_; }

  private:
    PaddleLineRecognizer(std::string model_bytes, CtcDecoder decoder, const Options& options);
    cv::dnn::Net* _net_for(int width, std::string& error);
    // Lines already trimmed and scaled, each padded to `width` and read.
    std::vector<LineReading> _run(const std::vector<cv::Mat>& lines, const std::vector<int>& widths,
                                  int width);

    std::string model_bytes_;
    CtcDecoder decoder_;
    Options options_;
    bool dynamic_ = false;
    bool logits_ = false;  // the prepared graphs end before the softmax
    cv::dnn::Net dynamic_net_;
    std::map<int, cv::dnn::Net> nets_;  // by input width
    std::list<int> recent_widths_;      // most recently used first
    std::mutex mutex_;                  // a dnn::Net serves one forward at a time
};

}  // namespace tessera
