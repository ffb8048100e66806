// The tessera-ocr measuring tool, run as a process on rendered lines.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <opencv2/imgcodecs.hpp>

#include "core/utils/json_file.h"
#include "line_renderer.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

struct ToolRun {
    int code = -1;
    std::string out, err;
};

ToolRun run_tool(const QStringList& args, const QString& cpu = {}) {
    QProcess p;
    if (!cpu.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TESSERA_CPU", cpu);
        p.setProcessEnvironment(env);
    }
    p.start(TESSERA_OCR_TOOL, args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = s.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(s.substr(start, end - start));
    return lines;
}

class ToolTest : public test::TempRootsTest {};

TEST_F(ToolTest, ReadsFilesAndDirectoriesInOrder) {
    const auto dir = app_root() / "lines";
    std::filesystem::create_directories(dir);
    const std::string dexterity = test::affix_entry(7000401);
    const std::string strength = test::affix_entry(7000302);
    const std::string hp = test::affix_entry(7000090);
    cv::imwrite((dir / "b.png").string(), test::render_line(dexterity, {}));
    cv::imwrite((dir / "a.png").string(), test::render_line(strength, {}));
    const auto single = app_root() / "single.png";
    cv::imwrite(single.string(), test::render_line(hp, {}));
    write_text(app_root() / "broken.png", "not an image");

    ToolRun r =
        run_tool({QString::fromStdString(single.string()), QString::fromStdString(dir.string())});
    EXPECT_EQ(r.code, 0) << r.err;
    auto lines = split_lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0].rfind(single.string() + "\t" + hp + "\t", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind((dir / "a.png").string() + "\t" + strength + "\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind((dir / "b.png").string() + "\t" + dexterity + "\t", 0), 0u)
        << lines[2];
    // Four tab-separated fields: score with four decimals, milliseconds with one.
    const auto last_tab = lines[1].rfind('\t');
    const auto score_tab = lines[1].rfind('\t', last_tab - 1);
    EXPECT_EQ(last_tab - score_tab - 1, 6u);  // "0.9990"
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2, 1), ".");

    r = run_tool({"--raw", QString::fromStdString(single.string()),
                  QString::fromStdString((app_root() / "broken.png").string())});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(split_lines(r.out).size(), 1u);
    EXPECT_NE(r.err.find("broken.png"), std::string::npos);

    const auto empty = app_root() / "empty";
    std::filesystem::create_directories(empty);
    r = run_tool({QString::fromStdString(empty.string())});
    EXPECT_EQ(r.code, 1) << "a folder without images is no success";
    EXPECT_NE(r.err.find("no images"), std::string::npos) << r.err;
}

TEST_F(ToolTest, ClassifiesOneRelic) {
    std::vector<QString> files;
    const std::vector<std::string> texts = test::affix_entries({7000302, 7000090});
    for (const std::string& text : texts) {
        const auto path = app_root() / (text + ".png");
        cv::imwrite(path.string(), test::render_line(text, {}));
        files.push_back(QString::fromStdString(path.string()));
    }
    const ToolRun r = run_tool({"--classify", "normal", files[0], files[1]});
    ASSERT_EQ(r.code, 0) << r.err;
    const Json j = Json::parse(r.out);
    EXPECT_TRUE(j["success"].get<bool>());
    ASSERT_EQ(j["affixes"].size(), 2u);
    EXPECT_EQ(j["affixes"][0]["cleaned_text"], texts[0]);
    EXPECT_EQ(j["affixes"][1]["cleaned_text"], texts[1]);
    EXPECT_EQ(run_tool({"--classify", "legendary", files[0]}).code, 2);
}

TEST_F(ToolTest, EverySimdPathReadsTheSameTexts) {
    // TESSERA_CPU restarts the tool with OpenCV limited alike; the texts stay
    // those of the processor's own path, and the scores agree to float
    // rounding (the paths sum in other orders, which can move a score's
    // fourth decimal).
    QStringList files{"--peak-memory"};
    int n = 0;
    for (const std::string& text : test::affix_entries({7000302, 7033200, 7001400})) {
        test::LineStyle style;
        style.line_height = 16 + 16 * n;
        const auto path = app_root() / (std::to_string(n++) + ".png");
        cv::imwrite(path.string(), test::render_line(text, style));
        files << QString::fromStdString(path.string());
    }
    // Each line is file, text, score and time.
    struct Read {
        std::string file_and_text;
        double score;
    };
    auto reads = [](const std::string& out) {
        std::vector<Read> fields;
        for (const auto& line : split_lines(out)) {
            const std::string head = line.substr(0, line.rfind('\t'));  // all but the time
            const size_t score_tab = head.rfind('\t');
            fields.push_back({head.substr(0, score_tab), std::stod(head.substr(score_tab + 1))});
        }
        return fields;
    };
    const ToolRun own = run_tool(files);
    ASSERT_EQ(own.code, 0) << own.err;
    EXPECT_NE(own.err.find("peak resident memory"), std::string::npos) << own.err;
    for (const char* cpu : {"avx2", "baseline"}) {
        const ToolRun r = run_tool(files, cpu);
        ASSERT_EQ(r.code, 0) << cpu << ": " << r.err;
        EXPECT_EQ(r.err.find("OPENCV"), std::string::npos) << r.err;
        const std::vector<Read> path = reads(r.out), expected = reads(own.out);
        ASSERT_EQ(path.size(), expected.size()) << cpu;
        for (size_t i = 0; i < path.size(); ++i) {
            EXPECT_EQ(path[i].file_and_text, expected[i].file_and_text) << cpu;
            EXPECT_NEAR(path[i].score, expected[i].score, 5e-4)
                << cpu << ": " << path[i].file_and_text;
        }
    }
}

}  // namespace
}  // namespace tessera
