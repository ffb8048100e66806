// Recognition plus correction on rendered affix lines: every effect of the
// game once, at the four line heights (720p to 2160p), in two fonts, some with
// noise, blur or JPEG artefacts; then the same lines on each lower SIMD path
// of our layers, which must read the same texts.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "core/ocr_engine/network/simd_dispatch.h"
#include "core/ocr_engine/paddle_line_recognizer.h"
#include "core/ocr_engine/text_postprocess.h"
#include "core/ocr_engine/vocabulary.h"
#include "line_renderer.h"
#include "shipped_engine.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

test::LineStyle style_for(size_t i) {
    static const int heights[] = {16, 24, 32, 48};
    test::LineStyle style;
    style.line_height = heights[i % 4];
    style.font_family = (i / 4) % 2 ? "Noto Serif CJK SC" : "Noto Sans CJK SC";
    style.noise_sigma = (i / 8) % 2 ? 4.0 : 0.0;
    style.blur_sigma = (i / 16) % 2 ? 0.6 : 0.0;
    style.jpeg_quality = (i / 3) % 3 == 0 ? 85 : 0;
    style.seed = static_cast<unsigned>(i + 1);
    return style;
}

TEST(Accuracy, VocabularyLinesAreCorrectedToTheirEntry) {
    std::string error;
    auto rec = test::shipped_recognizer(test::source_root().string(), error);
    ASSERT_TRUE(rec) << error;
    const std::string data = (test::source_root() / "data").string();

    // Every effect the game can put on a relic, drawn as the game writes it:
    // full-width tiers, and the two lines of an effect the game breaks.
    size_t lines = 0, effects = 0, raw_exact = 0, corrected_right = 0;
    std::set<std::string> seen;
    std::vector<cv::Mat> images;
    std::vector<std::string> texts;
    std::ostringstream misses;
    std::ostringstream quiet;  // the corrector's console lines
    for (const RelicMode mode : {RelicMode::NORMAL, RelicMode::DEEPNIGHT}) {
        const VocabularyLoader loader(data, mode);
        ASSERT_TRUE(loader.ok()) << loader.error();
        const EntryCorrector corrector(loader.entries(), CORRECTION_CONFIG.similarity_threshold);
        for (const RelicEffect& effect : test::game_effects().effects()) {
            const bool of_mode = mode == RelicMode::NORMAL ? effect.list == EFFECT_LIST_NORMAL
                                                           : effect.list == EFFECT_LIST_DEEPNIGHT ||
                                                                 effect.list == EFFECT_LIST_CURSE;
            if (!of_mode || !seen.insert(effect.entry).second)
                continue;  // entries shared by both modes: read once
            ++effects;
            const test::LineStyle style = style_for(lines);
            std::string shown = test::shown_text(effect.id);
            std::vector<std::string> read_lines;
            for (size_t start = 0;;) {
                const size_t cut = shown.find('\n', start);
                images.push_back(test::render_line(shown.substr(start, cut - start), style));
                ++lines;
                const LineReading reading = rec->read_line(images.back());
                texts.push_back(reading.texts.empty() ? "" : reading.texts.front());
                read_lines.push_back(texts.back());
                if (cut == std::string::npos)
                    break;
                start = cut + 1;
            }
            std::vector<std::string> entries;
            for (const LineEntry& e : split_line_entries(read_lines))
                entries.push_back(e.text);
            std::streambuf* previous = std::cout.rdbuf(quiet.rdbuf());
            const auto infos = correct_entries_with_info(entries, corrector);
            std::cout.rdbuf(previous);
            std::string joined;
            for (const auto& e : entries)
                joined += e;
            raw_exact += joined == effect.entry;
            const bool right = infos.size() == 1 && infos.front().is_corrected &&
                               infos.front().text == effect.entry;
            corrected_right += right;
            if (!right) {
                std::string read;
                for (const auto& l : read_lines)
                    read += (read.empty() ? "'" : " / '") + l + "'";
                misses << "  h" << style.line_height << " " << style.font_family << ": '"
                       << effect.entry << "' read " << read << "\n";
            }
        }
    }
    const double raw_rate = 100.0 * raw_exact / effects;
    const double rate = 100.0 * corrected_right / effects;
    std::cout << "[accuracy] " << effects << " effects on " << lines << " lines: raw exact "
              << raw_rate << "%, corrected to the right entry " << rate << "%\n"
              << misses.str();
    EXPECT_GE(rate, 99.0) << misses.str();

    const SimdLevel own = simd_level();
    for (int level = static_cast<int>(own) - 1; level >= 0; --level) {
        set_simd_level(static_cast<SimdLevel>(level));
        // The baseline path is several times slower: every third line keeps
        // the test short and still meets every height and font.
        const size_t step = level == static_cast<int>(SimdLevel::baseline) ? 3 : 1;
        size_t same = 0, read = 0;
        for (size_t i = 0; i < images.size(); i += step, ++read) {
            const LineReading reading = rec->read_line(images[i]);
            const std::string text = reading.texts.empty() ? "" : reading.texts.front();
            same += text == texts[i];
            EXPECT_EQ(text, texts[i]) << simd_level_name(simd_level()) << " path, line " << i;
        }
        std::cout << "[accuracy] " << simd_level_name(simd_level()) << " path: " << same << " of "
                  << read << " texts as on the " << simd_level_name(own) << " path\n";
    }
    set_simd_level(own);
}

}  // namespace
}  // namespace tessera
