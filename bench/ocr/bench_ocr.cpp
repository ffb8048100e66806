// Speed of the OCR pipeline: one line read per line height (720p to 2160p),
// one vocabulary scan, one classified read of a relic with four filled lines.
//
//   bench_ocr [benchmark flags]
//   bench_ocr --export-lines DIR   writes the benchmark lines' model inputs and
//                                  our time per line, for the ONNX Runtime
//                                  comparison (scripts/dev/compare_onnxruntime.sh)
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/ocr_engine/line_preprocess.h"
#include "core/ocr_engine/ocr_engine.h"
#include "core/ocr_engine/paddle_line_recognizer.h"
#include "core/ocr_engine/vocabulary.h"
#include "core/utils/paths.h"
#include "line_renderer.h"

namespace {

using namespace tessera;

const std::vector<std::string> LINE_TEXTS = {
    "力量+3",
    "提升物理攻击力+1",
    "【追踪者】技艺的使用次数+1",
    "出击时的武器附加魔力属性",
    "【隐士】发动绝招时自己陷入异常状态出血，提升攻击力",
};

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
    const cv::Mat line = test::render_line(LINE_TEXTS[2], style);
    auto& rec = recognizer();
    rec.read_line(line);  // builds the bucket's graph outside the timing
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

void BM_VocabularyScan(benchmark::State& state) {
    const VocabularyLoader loader(get_resource_path("data"), "normal");
    const EntryCorrector corrector(loader.entries(), CORRECTION_CONFIG.similarity_threshold);
    const std::string text = "【追踪者】技艺的使用次效+1";  // one misread character
    for (auto _ : state)
        benchmark::DoNotOptimize(corrector.correct_entry(text));
    state.SetLabel(std::to_string(loader.entries().size()) + " entries");
}
BENCHMARK(BM_VocabularyScan)->Unit(benchmark::kMicrosecond);

std::unique_ptr<PaddleLineRecognizer> load_recognizer() {
    std::string error;
    auto r =
        PaddleLineRecognizer::load(get_resource_path("resources/models/ch_PP-OCRv4_rec_infer.onnx"),
                                   get_resource_path("resources/models/ppocr_keys_v1.txt"), error);
    if (!r) {
        std::cerr << "cannot load the recognition model: " << error << std::endl;
        std::exit(1);
    }
    return r;
}

void BM_ClassifiedRead(benchmark::State& state) {
    Mute mute;
    static OCREngine engine(load_recognizer());
    test::LineStyle style;
    style.line_height = 24;
    std::vector<cv::Mat> lines;
    for (int i = 0; i < 4; ++i)
        lines.push_back(test::render_line(LINE_TEXTS[i], style));
    for (int i = 0; i < 2; ++i)
        lines.push_back(cv::Mat(24, 400, CV_8UC3, cv::Scalar(24, 21, 19)));
    engine.recognize_with_classification_from_lines(lines, "normal");
    for (auto _ : state) {
        const auto result = engine.recognize_with_classification_from_lines(lines, "normal");
        if (result.affixes.size() != 4)
            state.SkipWithError("misread relic");
    }
}
BENCHMARK(BM_ClassifiedRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes each benchmark line's model input (after trimming, scaling,
// normalising and padding) as raw float32 with a 4 x int32 shape header, and
// our median time per read, so the comparison feeds ONNX Runtime identical
// tensors.
double process_cpu_ms() {
    timespec t;
    clock_gettime(getenv("THREAD_CPU") ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

int export_lines(const std::string& dir) {
    std::filesystem::create_directories(dir);
    auto& rec = recognizer();
    std::ofstream table(std::filesystem::path(dir) / "ours.tsv");
    table << "name\twidth\tcpu_ms\twall_ms\ttext\n";
    for (int height : {16, 24, 32, 48}) {
        for (size_t t = 0; t < LINE_TEXTS.size(); ++t) {
            test::LineStyle style;
            style.line_height = height;
            const cv::Mat line = test::render_line(LINE_TEXTS[t], style);
            const cv::Mat trimmed = line(text_columns(line));
            const int scaled = scaled_width(trimmed.size());
            const int width = rec.bucket_width(scaled);
            cv::Mat blob(std::vector<int>{1, 3, REC_HEIGHT, width}, CV_32F, cv::Scalar(0));
            write_line_blob(trimmed, scaled, blob, 0);
            const std::string name = "line_h" + std::to_string(height) + "_" + std::to_string(t);
            std::ofstream out(std::filesystem::path(dir) / (name + ".bin"), std::ios::binary);
            const int32_t shape[4] = {1, 3, REC_HEIGHT, width};
            out.write(reinterpret_cast<const char*>(shape), sizeof shape);
            out.write(reinterpret_cast<const char*>(blob.ptr<float>()),
                      static_cast<std::streamsize>(blob.total() * sizeof(float)));

            rec.read_line(line);
            std::vector<double> cpu, wall;
            LineReading reading;
            for (int k = 0; k < 15; ++k) {
                const double c0 = process_cpu_ms();
                const auto start = std::chrono::steady_clock::now();
                reading = rec.read_line(line);
                wall.push_back(std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - start)
                                   .count());
                cpu.push_back(process_cpu_ms() - c0);
            }
            table << name << "\t" << width << "\t" << median(cpu) << "\t" << median(wall) << "\t"
                  << (reading.texts.empty() ? "" : reading.texts.front()) << "\n";
        }
    }
    std::cout << "wrote " << dir << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    if (argc >= 3 && std::string(argv[1]) == "--export-lines") {
        if (argc == 5 && std::string(argv[3]) == "--threads")
            cv::setNumThreads(std::atoi(argv[4]));
        return export_lines(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
