// The classified read of a relic's affix lines (a member of OCREngine, kept
// apart from the single reads).
#include <algorithm>
#include <chrono>
#include <thread>

#include "core/ocr_engine/ocr_engine.h"
#include "core/ocr_engine/text_postprocess.h"
#include "core/utils/console.h"

namespace tessera {

ClassificationResult OCREngine::recognize_with_classification_from_lines(
    const std::vector<cv::Mat>& lines, RelicMode mode, LowConfidenceSink* sink,
    LineReadCache* cache) {
    // Held for the whole read: a mode switch by another run must not land
    // between this read's lines.
    auto guard = lock();
    if (current_mode_ != mode) {
        ConsoleLine() << "[词条库切换] "
                      << (current_mode_ ? relic_mode_key(*current_mode_) : "None") << " -> "
                      << relic_mode_key(mode);
        load_vocabulary(mode);  // on failure the active vocabulary stays; retried next time
    } else if (CORRECTION_CONFIG.enabled && user_vocabulary_stamp(mode) != user_stamp_) {
        // A stat per relic is the price of picking up an added entry mid-run.
        ConsoleLine() << "[词条库] 用户词条库已更改，重新加载";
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
            // One text per line image, empty for a blank line, so that every
            // entry keeps its line and with it its slot.
            std::vector<std::string> line_texts;
            line_texts.reserve(lines.size());
            bool any_text = false;
            for (const auto& line : lines) {
                line_texts.push_back(recognize_single_line(line, cache).first);
                any_text = any_text || !line_texts.back().empty();
            }
            if (!any_text) {
                if (attempt < tries) {
                    ConsoleLine() << retry_line(attempt) << "OCR未识别到任何文字，重试中...";
                    pause();
                    continue;
                }
                return {};
            }
            const auto entries = split_line_entries(line_texts);

            // A slot's second line continues its first or stands alone; it
            // never continues another slot's, so a line the vocabulary does
            // not know cannot swallow the next slot's affix.
            std::vector<CorrectionInfo> infos;
            std::vector<std::pair<size_t, size_t>> spans;  // lines of each info
            for (size_t begin = 0; begin < entries.size();) {
                const size_t slot = entries[begin].line / AFFIX_SLOT_LINES;
                size_t end = begin;
                std::vector<std::string> slot_entries;
                while (end < entries.size() && entries[end].line / AFFIX_SLOT_LINES == slot)
                    slot_entries.push_back(entries[end++].text);
                std::vector<CorrectionInfo> slot_infos;
                if (corrector_) {
                    slot_infos = correct_entries_with_info(slot_entries, *corrector_);
                } else {
                    for (const auto& e : slot_entries)
                        slot_infos.push_back({e, 0.0, false, e, "", 1});
                }
                size_t next = begin;
                for (auto& info : slot_infos) {
                    const size_t used = static_cast<size_t>(std::max(info.entries_used, 1));
                    spans.emplace_back(entries[next].line,
                                       entries[std::min(next + used, end) - 1].line);
                    next += used;
                    infos.push_back(std::move(info));
                }
                begin = end;
            }
            // Only the try that is returned reports, so a retried relic is
            // not recorded three times.
            auto report_low_confidence = [&] {
                if (!sink)
                    return;
                for (const auto& low :
                     low_confidence_lines(lines, infos, spans, mode, corrector_.get()))
                    sink->report(low);
            };

            ClassificationResult result;
            for (const auto& info : infos) {
                if (!info.is_corrected) {
                    if (is_affix_text(info.read_text, corrector_.get()))
                        result.unknown_affixes.push_back(info.read_text);
                    continue;
                }
                AffixRecord affix{info.text, info.text, is_positive_affix(info.text, mode, &signs_),
                                  false, info.similarity};
                (affix.is_positive ? result.positive_count : result.negative_count)++;
                result.affixes.push_back(std::move(affix));
            }
            result.recognition_time =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();

            if (result.affixes.empty()) {
                if (attempt < tries) {
                    if (entries.empty()) {
                        ConsoleLine() << retry_line(attempt) << "OCR未识别到任何文字，重试中...";
                    } else {
                        ConsoleLine() << retry_line(attempt) << "识别到" << entries.size()
                                      << "条文本，但都不匹配词条库（全未知词条），重试中...";
                    }
                    pause();
                    continue;
                }
                if (entries.empty()) {
                    ConsoleLine() << "[失败] 重试" << tries << "次后仍未识别到任何文字";
                } else {
                    ConsoleLine() << "[失败] 重试" << tries
                                  << "次后仍未识别到任何词条库内的词条（识别到" << entries.size()
                                  << "条未知文本）";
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
                ConsoleLine() << retry_line(attempt) << "OCR识别失败: " << e.what()
                              << "，重试中...";
                pause();
                continue;
            }
            ConsoleLine() << "[错误] OCR识别失败: " << e.what();
            return {};
        }
    }
    return {};
}

}  // namespace tessera
