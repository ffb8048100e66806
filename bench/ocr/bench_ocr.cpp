// Speed of the OCR pipeline: one line read per line height (720p to 2160p),
// one vocabulary scan, one classified read of a relic with four filled lines.
//
//   bench_ocr [benchmark flags]
//   bench_ocr --export-lines DIR [COUNT]   writes the line set of the ONNX
//                                  Runtime comparison (COUNT lines, 300 by
//                                  default; scripts/dev/compare_onnxruntime.sh)
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <sstream>

#include "core/ocr_engine/effect_catalogue.h"
#include "core/ocr_engine/line_preprocess.h"
#include "core/ocr_engine/network/simd_dispatch.h"
#include "core/ocr_engine/ocr_engine.h"
#include "core/ocr_engine/paddle_line_recognizer.h"
#include "core/ocr_engine/vocabulary.h"
#include "core/utils/paths.h"
#include "line_renderer.h"

namespace {

using namespace tessera;

// The game's text of an effect of data/relic_effects.tsv, as its screen shows it.
std::string game_text(std::int64_t id) {
    const RelicEffect* effect = EffectCatalogue::shipped().find(id);
    if (!effect) {
        std::cerr << "no effect " << id << " in data/" << EFFECT_CATALOGUE_FILE << std::endl;
        std::exit(1);
    }
    return effect->game_text;
}

// Lines of the game from short to long: a stat, a tier, a character's effect,
// an item in quotes, and one of the longest that fit one line.
const std::vector<std::string>& line_texts() {
    static const std::vector<std::string> texts = {
        game_text(7000302), game_text(7001401), game_text(7033200),
        game_text(6621000), game_text(7012000),
    };
    return texts;
}
// Two characters longer than line_texts()[2], with the same prefix.
constexpr std::int64_t WIDER_LINE = 6640000;

std::unique_ptr<PaddleLineRecognizer> load_recognizer();

PaddleLineRecognizer& recognizer() {
    static std::unique_ptr<PaddleLineRecognizer> rec = load_recognizer();
    return *rec;
}

// The engine's console lines would swamp the benchmark output.
struct Mute {
    Mute() : previous(std::cout.rdbuf(sink.rdbuf())) {}
    ~Mute() { std::cout.rdbuf(previous); }
    std::ostringstream sink;
    std::streambuf* previous;
};

void BM_ReadLine(benchmark::State& state) {
    test::LineStyle style;
    style.line_height = static_cast<int>(state.range(0));
    const cv::Mat line = test::render_line(line_texts()[2], style);
    auto& rec = recognizer();
    rec.read_line(line);  // shapes the net for the bucket outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(rec.read_line(line));
    state.SetLabel(std::to_string(rec.bucket_width(scaled_width(line(text_columns(line)).size()))) +
                   " px bucket");
}
BENCHMARK(BM_ReadLine)
    ->Arg(16)
    ->Arg(24)
    ->Arg(32)
    ->Arg(48)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Two lines of different bucket widths in turn: every read re-shapes the net,
// which is what a line of a width not seen just before costs.
void BM_ReadLineNewWidth(benchmark::State& state) {
    test::LineStyle style;
    style.line_height = 24;
    // Two characters more: one bucket wider, and close to BM_ReadLine/24 in work.
    const cv::Mat lines[2] = {test::render_line(line_texts()[2], style),
                              test::render_line(game_text(WIDER_LINE), style)};
    auto& rec = recognizer();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rec.read_line(lines[i++ % 2]));
    std::string label;
    for (const cv::Mat& line : lines)
        label +=
            std::to_string(rec.bucket_width(scaled_width(line(text_columns(line)).size()))) + " ";
    state.SetLabel(label + "px buckets in turn");
}
BENCHMARK(BM_ReadLineNewWidth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VocabularyScan(benchmark::State& state) {
    const VocabularyLoader loader(get_resource_path("data"), RelicMode::NORMAL);
    const EntryCorrector corrector(loader.entries(), CORRECTION_CONFIG.similarity_threshold);
    // The entry of line_texts()[2] with one character misread.
    std::string text = EffectCatalogue::shipped().find(7033200)->entry;
    text.replace(text.find("数"), std::string("数").size(), "效");
    for (auto _ : state)
        benchmark::DoNotOptimize(corrector.correct_entry(text));
    state.SetLabel(std::to_string(loader.entries().size()) + " entries");
}
BENCHMARK(BM_VocabularyScan)->Unit(benchmark::kMicrosecond);

std::unique_ptr<PaddleLineRecognizer> load_recognizer() {
    auto r =
        PaddleLineRecognizer::load(get_resource_path("resources/models/ch_PP-OCRv4_rec_infer.onnx"),
                                   get_resource_path("resources/models/ppocr_keys_v1.txt"));
    if (!r) {
        std::cerr << "cannot load the recognition model: " << r.error() << std::endl;
        std::exit(1);
    }
    return std::move(*r);
}

void BM_ClassifiedRead(benchmark::State& state) {
    Mute mute;
    static OCREngine engine(load_recognizer());
    test::LineStyle style;
    style.line_height = 24;
    std::vector<cv::Mat> lines;
    for (int i = 0; i < 4; ++i)
        lines.push_back(test::render_line(line_texts()[i], style));
    for (int i = 0; i < 2; ++i)
        lines.push_back(cv::Mat(24, 400, CV_8UC3, cv::Scalar(24, 21, 19)));
    engine.recognize_with_classification_from_lines(lines, RelicMode::NORMAL);
    for (auto _ : state) {
        const auto result =
            engine.recognize_with_classification_from_lines(lines, RelicMode::NORMAL);
        if (result.affixes.size() != 4)
            state.SkipWithError("misread relic");
    }
}
BENCHMARK(BM_ClassifiedRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The comparison's line set: vocabulary entries as the game shows them, at
// the four line heights, in seven CJK fonts, some with noise, blur or JPEG
// artefacts, and a few of two to seven entries on one line so that the scaled
// widths reach the 1920 px cap. Each line is written as NNN.png (the image the
// tool reads) and NNN.bin (its model input after trimming, scaling,
// normalising and padding: a 4 x int32 shape, then float32), so ONNX Runtime
// gets identical tensors; lines.tsv lists name, height, input width and text.
constexpr const char* FONTS[] = {
    "Noto Sans CJK SC", "Noto Serif CJK SC", "Noto Sans CJK TC",      "Noto Serif CJK TC",
    "Noto Sans CJK JP", "Noto Serif CJK JP", "Noto Sans Mono CJK SC",
};

test::LineStyle comparison_style(size_t i) {
    static const int heights[] = {16, 24, 32, 48};
    test::LineStyle style;
    style.line_height = heights[i % 4];
    style.font_family = FONTS[(i / 4) % std::size(FONTS)];
    style.noise_sigma = i % 5 == 1 ? 4.0 : 0.0;
    style.blur_sigma = i % 7 == 2 ? 0.6 : 0.0;
    style.jpeg_quality = i % 3 == 0 ? 85 : 0;
    style.seed = static_cast<unsigned>(i + 1);
    return style;
}

struct ComparisonLine {
    std::string text;
    bool joined = false;  // several entries: a width test, not a game line
};

std::vector<ComparisonLine> comparison_lines(size_t count) {
    std::vector<std::string> entries;
    for (const RelicMode mode : {RelicMode::NORMAL, RelicMode::DEEPNIGHT}) {
        const VocabularyLoader loader(get_resource_path("data"), mode);
        for (const auto& e : loader.entries()) {
            if (std::find(entries.begin(), entries.end(), e) == entries.end())
                entries.push_back(e);
        }
    }
    std::vector<ComparisonLine> texts;
    if (entries.empty())
        return texts;
    const size_t joined = count / 30;
    for (size_t i = 0; texts.size() + joined < count; ++i)
        texts.push_back({entries[(i * 7) % entries.size()]});
    for (size_t i = 0; i < joined; ++i) {
        std::string line = entries[(i * 13 + 1) % entries.size()];
        for (size_t k = 0; k < 1 + i % 6; ++k)
            line += "，" + entries[(i * 13 + 5 + k * 3) % entries.size()];
        texts.push_back({line, true});
    }
    return texts;
}

int export_lines(const std::string& dir, size_t count) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    const int step = PaddleLineRecognizer::Options{}.bucket_step;
    const auto texts = comparison_lines(count);
    if (texts.empty()) {
        std::cerr << "no vocabulary below " << get_resource_path("data") << std::endl;
        return 1;
    }
    std::ofstream table(fs::path(dir) / "lines.tsv");
    table << "name\theight\twidth\tkind\ttext\n";
    for (size_t i = 0; i < texts.size(); ++i) {
        const test::LineStyle style = comparison_style(i);
        const cv::Mat line = test::render_line(texts[i].text, style);
        char name[24];
        std::snprintf(name, sizeof name, "%03zu", i);
        cv::imwrite((fs::path(dir) / (std::string(name) + ".png")).string(), line);
        const cv::Mat trimmed = line(text_columns(line));
        const int scaled = scaled_width(trimmed.size());
        const int width = (scaled + step - 1) / step * step;
        cv::Mat blob(std::vector<int>{1, 3, REC_HEIGHT, width}, CV_32F, cv::Scalar(0));
        write_line_blob(trimmed, scaled, blob, 0);
        std::ofstream out(fs::path(dir) / (std::string(name) + ".bin"), std::ios::binary);
        const int32_t shape[4] = {1, 3, REC_HEIGHT, width};
        out.write(reinterpret_cast<const char*>(shape), sizeof shape);
        out.write(reinterpret_cast<const char*>(blob.ptr<float>()),
                  static_cast<std::streamsize>(blob.total() * sizeof(float)));
        table << name << "\t" << style.line_height << "\t" << width << "\t"
              << (texts[i].joined ? "joined" : "entry") << "\t" << texts[i].text << "\n";
    }
    std::cout << "wrote " << texts.size() << " lines to " << dir << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    use_simd_level_from_environment(argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    if (argc >= 3 && std::string(argv[1]) == "--export-lines")
        return export_lines(argv[2], argc >= 4 ? std::strtoul(argv[3], nullptr, 10) : 300);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
