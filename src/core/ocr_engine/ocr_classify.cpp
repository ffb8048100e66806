// The classified read of a relic's affix lines (a member of OCREngine, kept
// apart from the single reads).
#include <chrono>
#include <iostream>
#include <thread>

#include "core/ocr_engine/ocr_engine.h"
#include "core/ocr_engine/text_postprocess.h"

namespace tessera {

ClassificationResult OCREngine::recognize_with_classification_from_lines(
    const std::vector<cv::Mat>& lines, const std::string& mode, LowConfidenceSink* sink) {
    // Held for the whole read: a mode switch by another run must not land
    // between this read's lines.
    auto guard = lock();
    if (current_mode_ != mode) {
        std::cout << "[词条库切换] " << current_mode_.value_or("None") << " -> " << mode
                  << std::endl;
        load_vocabulary(mode);  // on failure the active vocabulary stays; retried next time
    } else if (CORRECTION_CONFIG.enabled && user_vocabulary_stamp(mode) != user_stamp_) {
        // A stat per relic is the price of picking up an added entry mid-run.
        std::cout << "[词条库] 用户词条库已更改，重新加载" << std::endl;
        load_vocabulary(mode);
    }

    const int tries = CORRECTION_CONFIG.max_retry;
    auto pause = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(retry_pause_ms_)); };
    auto retry_line = [&](int attempt) {
        return "[重试 " + std::to_string(attempt) + "/" + std::to_string(tries) + "] ";
    };

    for (int attempt = 1; attempt <= tries; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        try {
            std::vector<std::string> texts;
            std::vector<cv::Mat> text_lines;  // the image of each text
            for (const auto& line : lines) {
                auto [text, score] = recognize_single_line(line);
                if (!text.empty()) {
                    texts.push_back(std::move(text));
                    text_lines.push_back(line);
                }
            }
            if (texts.empty()) {
                if (attempt < tries) {
                    std::cout << retry_line(attempt) << "OCR未识别到任何文字，重试中..."
                              << std::endl;
                    pause();
                    continue;
                }
                return {};
            }
            std::string joined;
            for (size_t i = 0; i < texts.size(); ++i)
                joined += (i ? "\n" : "") + texts[i];
            const auto entries = split_entries(joined);

            std::vector<CorrectionInfo> infos;
            if (corrector_) {
                infos = correct_entries_with_info(entries, *corrector_);
            } else {
                for (const auto& e : entries)
                    infos.push_back({e, 0.0, false, e, "", 1});
            }
            // Only the try that is returned reports, so a retried relic is
            // not recorded three times.
            auto report_low_confidence = [&] {
                if (!sink)
                    return;
                for (const auto& low : low_confidence_lines(texts, text_lines, entries, infos, mode))
                    sink->report(low);
            };

            ClassificationResult result;
            for (const auto& info : infos) {
                if (!info.is_corrected)
                    continue;
                AffixRecord affix{info.text, info.text, is_positive_affix(info.text, mode), false,
                                  info.similarity};
                (affix.is_positive ? result.positive_count : result.negative_count)++;
                result.affixes.push_back(std::move(affix));
            }
            result.recognition_time =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();

            if (result.affixes.empty()) {
                if (attempt < tries) {
                    if (entries.empty()) {
                        std::cout << retry_line(attempt) << "OCR未识别到任何文字，重试中..."
                                  << std::endl;
                    } else {
                        std::cout << retry_line(attempt) << "识别到" << entries.size()
                                  << "条文本，但都不匹配词条库（全未知词条），重试中..."
                                  << std::endl;
                    }
                    pause();
                    continue;
                }
                if (entries.empty()) {
                    std::cout << "[失败] 重试" << tries << "次后仍未识别到任何文字" << std::endl;
                } else {
                    std::cout << "[失败] 重试" << tries
                              << "次后仍未识别到任何词条库内的词条（识别到" << entries.size()
                              << "条未知文本）" << std::endl;
                }
                result.success = false;
                result.retry_count = tries;
                report_low_confidence();
                return result;
            }
            result.success = true;
            result.retry_count = attempt;
            report_low_confidence();
            return result;
        } catch (const std::exception& e) {
            if (attempt < tries) {
                std::cout << retry_line(attempt) << "OCR识别失败: " << e.what() << "，重试中..."
                          << std::endl;
                pause();
                continue;
            }
            std::cout << "[错误] OCR识别失败: " << e.what() << std::endl;
            return {};
        }
    }
    return {};
}

}  // namespace tessera
