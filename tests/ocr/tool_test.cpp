// The tessera-ocr measuring tool, run as a process on rendered lines.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <opencv2/imgcodecs.hpp>

#include "core/utils/json_file.h"
#include "line_renderer.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

struct ToolRun {
    int code = -1;
    std::string out, err;
};

ToolRun run_tool(const QStringList& args) {
    QProcess p;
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
    cv::imwrite((dir / "b.png").string(), test::render_line("灵巧+2", {}));
    cv::imwrite((dir / "a.png").string(), test::render_line("力量+3", {}));
    const auto single = app_root() / "single.png";
    cv::imwrite(single.string(), test::render_line("提升攻击力", {}));
    write_text(app_root() / "broken.png", "not an image");

    ToolRun r =
        run_tool({QString::fromStdString(single.string()), QString::fromStdString(dir.string())});
    EXPECT_EQ(r.code, 0) << r.err;
    auto lines = split_lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0].rfind(single.string() + "\t提升攻击力\t0.", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind((dir / "a.png").string() + "\t力量+3\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind((dir / "b.png").string() + "\t灵巧+2\t", 0), 0u) << lines[2];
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
}

TEST_F(ToolTest, ClassifiesOneRelic) {
    std::vector<QString> files;
    for (const char* text : {"力量+3", "提升攻击力"}) {
        const auto path = app_root() / (std::string(text) + ".png");
        cv::imwrite(path.string(), test::render_line(text, {}));
        files.push_back(QString::fromStdString(path.string()));
    }
    const ToolRun r = run_tool({"--classify", "normal", files[0], files[1]});
    ASSERT_EQ(r.code, 0) << r.err;
    const Json j = Json::parse(r.out);
    EXPECT_TRUE(j["success"].get<bool>());
    ASSERT_EQ(j["affixes"].size(), 2u);
    EXPECT_EQ(j["affixes"][0]["cleaned_text"], "力量+3");
    EXPECT_EQ(j["affixes"][1]["cleaned_text"], "提升攻击力");
    EXPECT_EQ(run_tool({"--classify", "legendary", files[0]}).code, 2);
}

}  // namespace
}  // namespace tessera
