// The Debian package as a player gets it: unpacked with dpkg-deb into a
// scratch root outside the build tree, its programs started from there with
// a scratch home, against the game simulator on a throwaway Xvfb.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/utils/json_file.h"
#include "support/game_sim_session.h"
#include "support/temp_roots.h"
#include "support/tessera_run_session.h"
#include "support/xvfb_session.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

struct Ran {
    int exit_code = -1;
    std::string output;
};

Ran run_program(const QString& program, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    process.waitForFinished(120000);
    Ran ran;
    ran.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.output = process.readAll().toStdString();
    return ran;
}

QString q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Every entry below `top` with its kind, size and time of last change: two
// equal trees had nothing written into them.
using Tree = std::map<std::string, std::string>;
Tree snapshot(const fs::path& top) {
    Tree tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(top, error); !error && it != fs::end(it);
         it.increment(error)) {
        const fs::file_status status = it->symlink_status();
        std::ostringstream entry;
        entry << int(status.type());
        if (status.type() == fs::file_type::regular)
            entry << ' ' << it->file_size() << ' '
                  << it->last_write_time().time_since_epoch().count();
        tree[it->path().lexically_relative(top).string()] = entry.str();
    }
    return tree;
}

// A desktop entry's value of `key` in its main group.
std::string desktop_value(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "";
}

// The Xvfb, and the environment of a player whose home is the scratch one.
class PlayerDisplay : public test::XvfbSession {
  public:
    PlayerDisplay(fs::path home, std::optional<fs::path> xdg_data_home = {})
        : XvfbSession(1920 + 160, 1080 + 80),
          home_(std::move(home)),
          xdg_(std::move(xdg_data_home)) {}

    QProcessEnvironment environment() const override {
        QProcessEnvironment env = XvfbSession::environment();
        env.insert("HOME", q(home_));
        env.remove("XDG_DATA_HOME");
        if (xdg_)
            env.insert("XDG_DATA_HOME", q(*xdg_));
        return env;
    }

  private:
    fs::path home_;
    std::optional<fs::path> xdg_;
};

class DebianPackage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        ASSERT_TRUE(fs::exists(TESSERA_PACKAGE_FILE)) << "made by the test package_deb_made";
        const Ran unpacked = run_program("dpkg-deb", {"-x", TESSERA_PACKAGE_FILE, q(root())});
        ASSERT_EQ(unpacked.exit_code, 0) << unpacked.output;
        fs::create_directories(home());
    }

    fs::path scratch() const { return scratch_.path().toStdString(); }
    fs::path root() const { return scratch() / "root"; }
    fs::path home() const { return scratch() / "home"; }
    fs::path user_data() const { return home() / ".local/share/tessera-bot/data"; }
    fs::path shared() const { return root() / "usr/share/tessera-bot"; }

    // In the temporary folder: outside the build tree, as an installed program is.
    QTemporaryDir scratch_;
};

TEST_F(DebianPackage, DeclaresTheDebianPackagesItLinksAndLoads) {
    const Ran fields =
        run_program("dpkg-deb", {"-f", TESSERA_PACKAGE_FILE, "Package", "Version", "Depends"});
    ASSERT_EQ(fields.exit_code, 0) << fields.output;
    EXPECT_NE(fields.output.find("Package: tessera-bot\n"), std::string::npos) << fields.output;
    EXPECT_NE(fields.output.find("Version: 2.0.0\n"), std::string::npos) << fields.output;

    const std::string depends_line = fields.output.substr(fields.output.find("Depends: ") + 9);
    std::set<std::string> depends;
    std::istringstream entries(depends_line);
    for (std::string entry; std::getline(entries, entry, ',');) {
        entry.erase(0, entry.find_first_not_of(' '));
        depends.insert(entry.substr(0, entry.find_first_of(" \n")));
    }
    // What the programs link (found by dpkg-shlibdeps) and what they load by name.
    for (const char* needed :
         {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libopencv-core406", "libopencv-dnn406",
          "libopencv-imgcodecs406", "libx11-6", "libxtst6", "libxcomposite1", "libxext6", "libc6",
          "libstdc++6", "qt6-qpa-plugins", "qt6-translations-l10n", "fonts-noto-cjk"}) {
        EXPECT_TRUE(depends.count(needed)) << needed << " missing from: " << depends_line;
    }
    // Each one a Debian package: this Debian 12 machine has them all installed.
    for (const std::string& name : depends) {
        const Ran status =
            run_program("dpkg-query", {"-W", "-f=${Status}", QString::fromStdString(name)});
        EXPECT_EQ(status.output, "install ok installed") << name;
    }
}

TEST_F(DebianPackage, ShipsProgramsDataModelsDesktopEntryAndIconAsPlainFiles) {
    for (const char* program : {"tessera-bot", "tessera-run", "tessera-run-core"}) {
        const fs::path path = root() / "usr/bin" / program;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
        EXPECT_NE(fs::status(path).permissions() & fs::perms::others_exec, fs::perms::none) << path;
    }
    // The checkout's shipped files, byte for byte as large, and no user data.
    std::set<std::string> expected, shipped;
    for (const auto& entry : fs::directory_iterator(test::source_root() / "data")) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() &&
            (ext == ".txt" || ext == ".tsv" || ext == ".png" || ext == ".jpg"))
            expected.insert(entry.path().filename().string());
    }
    for (const auto& entry : fs::directory_iterator(shared() / "data")) {
        shipped.insert(entry.path().filename().string());
        EXPECT_EQ(entry.file_size(),
                  fs::file_size(test::source_root() / "data" / entry.path().filename()));
    }
    EXPECT_EQ(shipped, expected);
    // The models are links in a checkout; the package holds the files.
    for (const char* model : {"ch_PP-OCRv4_rec_infer.onnx", "ppocr_keys_v1.txt"}) {
        const fs::path packed = shared() / "resources/models" / model;
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(packed))) << packed;
        EXPECT_EQ(fs::file_size(packed),
                  fs::file_size(test::source_root() / "resources/models" / model));
    }
    for (const auto& [path, kind] : snapshot(root())) {
        EXPECT_NE(kind.substr(0, 1), std::to_string(int(fs::file_type::symlink))) << path;
        EXPECT_TRUE(path.rfind("usr", 0) == 0) << path;
    }

    const fs::path desktop = root() / "usr/share/applications/tessera-bot.desktop";
    const Ran valid = run_program(TESSERA_DESKTOP_FILE_VALIDATE, {q(desktop)});
    EXPECT_EQ(valid.exit_code, 0) << valid.output;
    EXPECT_TRUE(fs::exists(root() / "usr/bin" / desktop_value(desktop, "Exec")));
    EXPECT_TRUE(fs::exists(root() / "usr/share/icons/hicolor/scalable/apps" /
                           (desktop_value(desktop, "Icon") + ".svg")));
}

TEST_F(DebianPackage, ACleaningRunFromTheUnpackedRootSellsTheKnownAnswerAndWritesOnlyBelowHome) {
    fs::create_directories(user_data());
    std::ofstream(user_data() / "presets.json") << test::known_presets().dump(2);
    PlayerDisplay x(home());
    ASSERT_TRUE(x.ok()) << x.error();
    test::GameSimSession sim(x);
    Json scenario = test::known_repository();
    scenario["client_size"] = {1920, 1080};
    scenario["input_latency_ms"] = 30;
    ASSERT_TRUE(sim.start(scenario.dump())) << sim.error();
    const Tree packaged = snapshot(root());
    const Tree checkout = snapshot(test::source_root() / "data");

    test::RunProcess run;
    run.process().setProcessEnvironment(x.environment());
    run.process().setProcessChannelMode(QProcess::MergedChannels);
    run.process().setWorkingDirectory(q(home()));
    run.process().start(q(root() / "usr/bin/tessera-run"),
                        {"clean", "--mode", "normal", "--cleaning", "sell", "--max", "0"});
    const test::RunOutput out = run.finish(180000);

    ASSERT_EQ(out.exit_code, 0) << out.text;
    EXPECT_EQ(test::ids_of(sim.journal(), "sold"), (std::set<int>{2, 5, 10})) << out.text;
    EXPECT_EQ(out.result["stats"], test::known_sell_stats());
    EXPECT_TRUE(out.contains("使用默认装备图标")) << out.text;
    for (const char* missing : {"缺失或无法读取", "模板不存在"})
        EXPECT_FALSE(out.contains(missing)) << "every shipped file found: " << out.text;
    EXPECT_EQ(snapshot(root()), packaged) << "the package's files are only read";
    EXPECT_EQ(snapshot(test::source_root() / "data"), checkout) << "nothing goes to the checkout";
    EXPECT_TRUE(fs::exists(user_data() / "logs/tessera.log"));
    std::set<std::string> top;
    for (const auto& entry : fs::directory_iterator(scratch()))
        top.insert(entry.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"root", "home"}));
}

// The first start of the window makes the player's files in the XDG data
// folder: its default, or the one XDG_DATA_HOME names.
TEST_F(DebianPackage, TheWindowMakesItsFirstStartFilesInTheXdgDataFolder) {
    const fs::path own = home() / "我的 数据";
    const std::vector<std::pair<std::optional<fs::path>, fs::path>> cases = {
        {std::nullopt, home() / ".local/share/tessera-bot"},
        {own, own / "tessera-bot"},
    };
    for (const auto& [xdg, folder] : cases) {
        SCOPED_TRACE(folder.string());
        const Tree packaged = snapshot(root());
        PlayerDisplay x(home(), xdg);
        ASSERT_TRUE(x.ok()) << x.error();
        test::XChildProcess app(x);
        ASSERT_TRUE(app.start(q(root() / "usr/bin/tessera-bot"), {}));
        ASSERT_TRUE(app.wait_for_window("Tessera Bot v2.0.0", 60000)) << app.output();
        const std::vector<fs::path> first_start = {folder / "data/settings.json",
                                                   folder / "data/presets.json",
                                                   folder / "data/logs/tessera.log"};
        QElapsedTimer timer;
        timer.start();
        const auto all_there = [&] {
            return std::all_of(first_start.begin(), first_start.end(),
                               [](const fs::path& file) { return fs::exists(file); });
        };
        while (!all_there() && timer.elapsed() < 30000)
            QThread::msleep(100);
        for (const fs::path& file : first_start)
            EXPECT_TRUE(fs::exists(file)) << file << app.output();
        // The folder of diagnosis pictures, made once the recogniser is
        // loaded, goes with the data, not where the program was started.
        while (!fs::is_directory(folder / "debug_ocr") && timer.elapsed() < 60000)
            QThread::msleep(100);
        EXPECT_TRUE(fs::is_directory(folder / "debug_ocr")) << app.output();
        EXPECT_FALSE(fs::exists(fs::current_path() / "debug_ocr"));
        app.stop();
        EXPECT_EQ(snapshot(root()), packaged) << "the package's files are only read";
    }
}

// A data folder that cannot be made is named in clear lines; the run goes on
// as far as it can, and nothing is written anywhere else.
TEST_F(DebianPackage, AnUnusableXdgDataFolderIsNamedAndNothingElseIsWritten) {
    const fs::path blocked = home() / "not a folder";
    std::ofstream(blocked) << "a file where the data folder would be";
    const Tree packaged = snapshot(root());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", q(home()));
    env.insert("XDG_DATA_HOME", q(blocked));
    env.remove("DISPLAY");
    const Ran ran =
        run_program(q(root() / "usr/bin/tessera-run"),
                    {"clean", "--mode", "normal", "--cleaning", "sell", "--max", "0"}, env);
    EXPECT_EQ(ran.exit_code, 1) << ran.output;
    const fs::path data = blocked / "tessera-bot/data";
    EXPECT_NE(ran.output.find("[错误] 无法创建数据目录 " + data.string() + ": "), std::string::npos)
        << ran.output;
    EXPECT_NE(ran.output.find("[警告] 无法写入日志文件 " + (data / "logs/tessera.log").string()),
              std::string::npos)
        << ran.output;
    std::ifstream in(blocked);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "a file where the data folder would be");
    EXPECT_EQ(snapshot(root()), packaged);
    EXPECT_EQ(snapshot(home()).size(), 1u) << "only the blocking file";
}

}  // namespace
}  // namespace tessera
