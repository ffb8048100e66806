#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <thread>

#include "core/ocr_engine/line_pipeline.h"

namespace tessera::test {

// A recogniser that "reads" the text registered for an image (by its pixel
// buffer), counts its calls and can be made slow or failing.
class FakePipeline : public LinePipeline {
  public:
    // A textured (never blank) line image that reads as `texts`.
    cv::Mat line(std::vector<std::string> texts, std::vector<double> scores = {}) {
        cv::Mat image(24, 200, CV_8UC3);
        cv::randu(image, 0, 255);
        if (scores.empty())
            scores.assign(texts.size(), 0.95);
        readings_[image.data] = {std::move(texts), std::move(scores), ""};
        return image;
    }
    cv::Mat failing_line(const std::string& error) {
        cv::Mat image = line({});
        readings_[image.data].error = error;
        return image;
    }

    LineReading read_line(const cv::Mat& image) override {
        ++calls;
        const int now = ++active_;
        int seen = max_active.load();
        while (now > seen && !max_active.compare_exchange_weak(seen, now)) {
        }
        if (delay_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        --active_;
        auto it = readings_.find(image.data);
        return it == readings_.end() ? LineReading{} : it->second;
    }

    std::atomic<int> calls{0};
    std::atomic<int> max_active{0};
    int delay_ms = 0;

  private:
    std::atomic<int> active_{0};
    std::map<const uchar*, LineReading> readings_;
};

}  // namespace tessera::test
