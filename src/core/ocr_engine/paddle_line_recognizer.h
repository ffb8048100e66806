#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ocr_engine/ctc_decoder.h"
#include "core/ocr_engine/line_pipeline.h"
#include "core/ocr_engine/network/rec_network.h"
#include "core/utils/result.h"

namespace tessera {

// PP-OCR line recognition on OpenCV's dnn module: trim the line to its text
// columns, scale it to height 48, pad it to a width bucket, run the model and
// decode greedily.
class PaddleLineRecognizer : public LinePipeline {
  public:
    struct Options {
        // Lines are zero-padded up to a multiple of this width. The one net
        // re-shapes whenever the width changes, so a coarser step saves some
        // re-shapes and costs padding; 64 px keeps the padding small.
        int bucket_step = 64;
        // Our layers in place of OpenCV's slower ones (same results); off
        // runs OpenCV's layers alone, the reference.
        bool fast_layers = true;
    };

    // Reads the model and dictionary and checks them with one forward; fails
    // with a clear reason.
    static Result<std::unique_ptr<PaddleLineRecognizer>> load(const std::string& model_path,
                                                              const std::string& dictionary_path);
    static Result<std::unique_ptr<PaddleLineRecognizer>> load(const std::string& model_path,
                                                              const std::string& dictionary_path,
                                                              const Options& options);

    LineReading read_line(const cv::Mat& image) override;
    // Several lines in one call, grouped by bucket width so that the net
    // re-shapes once per width; the net takes one line per forward.
    std::vector<LineReading> read_lines(const std::vector<cv::Mat>& images) override;

    int bucket_width(int scaled_width) const;
    // Whether the shipped graph imported as it is (a newer OpenCV).
    bool uses_dynamic_graph() const { return network_->uses_dynamic_graph(); }

  private:
    PaddleLineRecognizer(std::unique_ptr<RecNetwork> network, CtcDecoder decoder,
                         const Options& options);
    // Lines already trimmed and scaled, each padded to `width` and read.
    std::vector<LineReading> _run(const std::vector<cv::Mat>& lines, const std::vector<int>& widths,
                                  int width);

    std::unique_ptr<RecNetwork> network_;
    CtcDecoder decoder_;
    Options options_;
    std::mutex mutex_;  // a dnn::Net serves one forward at a time
};

}  // namespace tessera
