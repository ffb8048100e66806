// Resident memory of the application after a cleaning run's worth of reads:
// the real start sequence (main window shown on Qt's offscreen platform, the
// OCR engine built on its worker and handed to the window), then N relics of
// six affix lines (four filled, two blank) read by classified reads on a
// worker thread, as a cleaning run does.
//   bench_ocr_app_memory [RELICS]   (default 100)
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "core/ocr_engine/network/simd_dispatch.h"
#include "core/ocr_engine/ocr_engine.h"
#include "core/ocr_engine/vocabulary.h"
#include "core/utils/paths.h"
#include "line_renderer.h"
#include "ui/application.h"
#include "ui/main_window.h"

namespace {

using namespace tessera;

// VmRSS and VmHWM of this process, in MiB.
std::pair<long, long> resident_mib() {
    std::ifstream status("/proc/self/status");
    long rss = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::stol(line.substr(6)) / 1024;
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stol(line.substr(6)) / 1024;
    }
    return {rss, peak};
}

}  // namespace

int main(int argc, char** argv) {
    use_simd_level_from_environment(argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int relics = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string resources = get_resource_root();
    QTemporaryDir app_root;
    override_roots(app_root.path().toStdString(), resources);

    Application application(argc, argv);
    application.initialize();
    application.window()->show();
    {
        QEventLoop wait;
        QObject::connect(&application, &Application::ocr_engine_ready, &wait, &QEventLoop::quit);
        QTimer::singleShot(120000, &wait, &QEventLoop::quit);
        wait.exec();
    }
    OCREngine* engine = application.ocr_engine();
    if (!engine) {
        std::cerr << "the OCR engine did not load" << std::endl;
        return 1;
    }
    const auto [ready_rss, ready_peak] = resident_mib();

    const VocabularyLoader normal(get_resource_path("data"), RelicMode::NORMAL);
    const auto& entries = normal.entries();
    static const int heights[] = {16, 24, 32, 48};
    std::atomic<bool> done = false;
    size_t kept = 0;
    std::thread run([&] {
        std::ostringstream quiet;
        std::streambuf* previous = std::cout.rdbuf(quiet.rdbuf());
        for (int r = 0; r < relics; ++r) {
            test::LineStyle style;
            style.line_height = heights[r % 4];
            std::vector<cv::Mat> lines;
            for (int k = 0; k < 4; ++k)
                lines.push_back(
                    test::render_line(entries[(r * 4 + k) * 7 % entries.size()], style));
            for (int k = 0; k < 2; ++k)
                lines.push_back(cv::Mat(style.line_height, 400, CV_8UC3, cv::Scalar(24, 21, 19)));
            kept += engine->recognize_with_classification_from_lines(lines, RelicMode::NORMAL)
                        .affixes.size();
            quiet.str({});
        }
        std::cout.rdbuf(previous);
        done = true;
    });
    while (!done) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.join();
    QApplication::processEvents();
    const auto [rss, peak] = resident_mib();
    std::cout << "engine ready: resident " << ready_rss << " MiB (peak " << ready_peak << ")\n"
              << "after " << relics << " relics (" << kept << " affixes kept), "
              << simd_level_name(simd_level()) << " path: resident " << rss << " MiB, peak " << peak
              << " MiB" << std::endl;
    return 0;
}
