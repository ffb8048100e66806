// tessera-ocr: reads line images with the app's OCR engine, for measuring
// recognition quality and speed outside the app.
//   tessera-ocr [--peak-memory] [--raw] IMAGE_OR_DIR...
//   tessera-ocr [--peak-memory] --classify normal|deepnight IMAGE...
// --peak-memory ends with the process's peak resident memory on stderr.
// TESSERA_CPU=avx2|baseline runs the paths of processors without AVX-512.
#ifdef _WIN32
#include <windows.h>
// psapi.h uses windows.h's types.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/ocr_engine/network/simd_dispatch.h"
#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/relic_mode.h"
#include "core/utils/image_file.h"
#include "core/utils/json_file.h"
#include "core/utils/path_text.h"

namespace fs = std::filesystem;
using namespace tessera;

namespace {

int usage() {
    std::cerr << "usage: tessera-ocr [--peak-memory] [--raw] IMAGE_OR_DIR...\n"
                 "       tessera-ocr [--peak-memory] --classify normal|deepnight IMAGE...  (up to "
                 "six lines of one relic)\n";
    return 2;
}

// The engine's console lines would mix with the results on stdout.
class SilenceStdout {
  public:
    SilenceStdout() : previous_(std::cout.rdbuf(sink_.rdbuf())) {}
    ~SilenceStdout() { std::cout.rdbuf(previous_); }

  private:
    std::ostringstream sink_;
    std::streambuf* previous_;
};

std::vector<std::string> expand(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    for (const auto& a : args) {
        std::error_code ec;
        if (fs::is_directory(path_from_utf8(a), ec)) {
            std::vector<std::string> inside;
            for (const auto& e : fs::directory_iterator(path_from_utf8(a), ec)) {
                if (e.is_regular_file(ec))
                    inside.push_back(utf8_from_path(e.path()));
            }
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else {
            files.push_back(a);
        }
    }
    return files;
}

cv::Mat load(const std::string& path) {
    return read_image_file(path, cv::IMREAD_COLOR);
}

void print_peak_memory() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    const std::size_t peak_kib = counters.PeakWorkingSetSize / 1024;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long peak_kib = usage.ru_maxrss;
#endif
    std::cerr << "tessera-ocr: peak resident memory " << peak_kib << " KiB\n";
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);  // the results are UTF-8
#endif
    use_simd_level_from_environment(argv);
    // OpenCV built with TBB ignores OPENCV_FOR_THREADS_NUM; a comparison that
    // gives another recogniser so many threads must give us as many.
    if (const char* threads = std::getenv("OPENCV_FOR_THREADS_NUM");
        threads && std::atoi(threads) > 0)
        cv::setNumThreads(std::atoi(threads));
    QCoreApplication app(argc, argv);
    // Unreadable files get our own message on stderr.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
    // Qt's arguments are UTF-8 everywhere; argv is in the ANSI code page on Windows.
    std::vector<std::string> args;
    for (const QString& arg : QCoreApplication::arguments().mid(1))
        args.push_back(arg.toStdString());
    const bool peak_memory = !args.empty() && args[0] == "--peak-memory";
    if (peak_memory)
        args.erase(args.begin());
    bool raw = false;
    std::optional<RelicMode> classify_mode;
    if (!args.empty() && args[0] == "--raw") {
        raw = true;
        args.erase(args.begin());
    } else if (!args.empty() && args[0] == "--classify") {
        if (args.size() >= 2)
            classify_mode = relic_mode_from_key(args[1]);
        if (!classify_mode)
            return usage();
        args.erase(args.begin(), args.begin() + 2);
        if (args.size() > 6) {
            std::cerr << "tessera-ocr: a relic has at most six lines\n";
            return 2;
        }
    }
    if (args.empty())
        return usage();

    const auto files = classify_mode ? args : expand(args);
    if (files.empty()) {
        std::cerr << "tessera-ocr: no images in the given folders\n";
        return 1;
    }

    OCREngine* engine = nullptr;
    {
        SilenceStdout quiet;
        const auto loaded = OCREngine::load();
        if (!loaded) {
            std::cerr << "tessera-ocr: " << loaded.error() << "\n";
            return 1;
        }
        engine = *loaded;
    }

    int status = 0;
    if (classify_mode) {
        std::vector<cv::Mat> lines;
        for (const auto& f : files) {
            cv::Mat image = load(f);
            if (image.empty()) {
                std::cerr << "tessera-ocr: cannot read image " << f << "\n";
                status = 1;
            }
            lines.push_back(image);  // an unreadable line counts as blank
        }
        ClassificationResult result;
        {
            SilenceStdout quiet;
            result = engine->recognize_with_classification_from_lines(lines, *classify_mode);
        }
        std::cout << dump_json(classification_to_json(result)) << std::endl;
        if (peak_memory)
            print_peak_memory();
        return status;
    }

    for (const auto& f : files) {
        cv::Mat image = load(f);
        if (image.empty()) {
            std::cerr << "tessera-ocr: cannot read image " << f << "\n";
            status = 1;
            continue;
        }
        std::string text;
        double score = 0.0;
        const auto start = std::chrono::steady_clock::now();
        {
            SilenceStdout quiet;
            if (raw) {
                const RawResult r = engine->recognize_raw(image);
                if (r.success)
                    text = r.entries.front();
                score = r.score;
            } else {
                std::tie(text, score) = engine->recognize_single_line(image);
            }
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("%s\t%s\t%.4f\t%.1f\n", f.c_str(), text.c_str(), score, ms);
    }
    std::fflush(stdout);
    if (peak_memory)
        print_peak_memory();
    return status;
}
