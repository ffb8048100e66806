// tessera-game-sim: a stand-in of the game's relic ritual, merchant and title
// screens for end-to-end tests and the demo. See README.md.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <string>

#include "sim_window.h"

using namespace tessera::sim;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "[错误] %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // --check validates scenario, icons and font and needs no display.
    bool check_only = false;
    for (int i = 1; i < argc; ++i)
        check_only |= std::string(argv[i]) == "--check";
    if (check_only)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window's WM_CLASS on X11 is the game's under Proton, so the bot
    // finds the simulator by the same rule it finds the game by.
    QApplication::setApplicationName("steam_app_2622380");
    QCommandLineParser parser;
    parser.setApplicationDescription("ELDEN RING NIGHTREIGN 的模拟画面，用于端到端测试和演示");
    parser.addHelpOption();
    const QCommandLineOption scenario_opt("scenario", "场景文件（JSON）", "path");
    const QCommandLineOption journal_opt("journal", "日志文件，每次变化后整体重写", "path");
    const QCommandLineOption size_opt("size", "客户区大小，覆盖场景中的 client_size", "WxH");
#ifdef TESSERA_SIM_DATA_DIR
    const QString default_data_dir = TESSERA_SIM_DATA_DIR;
#else
    const QString default_data_dir = QCoreApplication::applicationDirPath() + "/data";
#endif
    const QCommandLineOption data_opt(
        "data-dir", "图标和效果表的目录（默认为源码或程序旁的 data/）", "path", default_data_dir);
    const QCommandLineOption check_opt("check", "只检查场景、图标和字体，然后退出");
    parser.addOptions({scenario_opt, journal_opt, size_opt, data_opt, check_opt});
    parser.process(app);

    ScenarioResult loaded;
    if (parser.isSet(scenario_opt)) {
        loaded = load_scenario(parser.value(scenario_opt).toStdString(),
                               parser.value(data_opt).toStdString());
        if (!loaded.error.empty()) {
            return fail("场景文件 " + parser.value(scenario_opt).toStdString() + ": " +
                        loaded.error);
        }
    }
    Scenario& scenario = loaded.scenario;
    if (parser.isSet(size_opt)) {
        const QStringList parts = parser.value(size_opt).toLower().split('x');
        bool ok_w = false, ok_h = false;
        const int w = parts.size() == 2 ? parts[0].toInt(&ok_w) : 0;
        const int h = parts.size() == 2 ? parts[1].toInt(&ok_h) : 0;
        if (!ok_w || !ok_h || w < 320 || h < 180 || w > 7680 || h > 4320) {
            return fail("--size 必须形如 1920x1080");
        }
        scenario.client_size = QSize(w, h);
    }

    Assets assets;
    if (const std::string error = assets.load(
            parser.value(data_opt), QString::fromStdString(scenario.font), scenario.pictures);
        !error.empty()) {
        return fail(error);
    }

    if (check_only) {
        std::printf("[信息] 场景有效\n");
        return 0;
    }

    SimWindow window(scenario, assets, parser.value(journal_opt).toStdString());
    // The game keeps its save current while playing; at the title screen the
    // file on disk is what the next load reads, so it is left alone.
    const bool at_title = scenario.start_screen == "title";
    if (!scenario.save_file.empty() &&
        !(at_title && QFileInfo::exists(QString::fromStdString(scenario.save_file)))) {
        window.game().write_save();
        window.journal().flush();
    }
    window.move(0, 0);
    window.show();
    window.activateWindow();
    std::printf("[信息] 模拟器已启动: %dx%d, 画面 %s\n", scenario.client_size.width(),
                scenario.client_size.height(), scenario.start_screen.c_str());
    std::fflush(stdout);
    return app.exec();
}
