#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>

#include "ui/components/log_manager.h"
#include "ui/components/logger_widget.h"

using tessera::LoggerWidget;
using tessera::LogManager;

namespace {

// One rendered piece of a line, as the document holds it.
struct Fragment {
    QString text;
    QString color;
    int weight;
};

std::vector<Fragment> fragments_of(const QTextBlock& block) {
    std::vector<Fragment> result;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.text().trimmed().isEmpty()) {
            continue;
        }
        const QTextCharFormat format = fragment.charFormat();
        result.push_back(
            {fragment.text(), format.foreground().color().name(), format.fontWeight()});
    }
    return result;
}

QStringList lines_of(const LoggerWidget& view) {
    return view.toPlainText().split('\n', Qt::SkipEmptyParts);
}

TEST(LogLineTest, RendersThreeSpansWithTimeAndEscapedText) {
    EXPECT_EQ(tessera::render_log_line("a<b>&\"'", "SUCCESS", QTime(9, 5, 3)),
              "<span style=\"color:#27ae60; font-weight:500;\">[09:05:03]</span> "
              "<span style=\"color:#27ae60;\">[SUCCESS]</span> "
              "<span style=\"color:#333333;\">a&lt;b&gt;&amp;&quot;&#x27;</span>");
}

TEST(LogLineTest, LevelColours) {
    const std::pair<const char*, const char*> cases[] = {
        {"INFO", "#0066cc"},  {"SUCCESS", "#27ae60"}, {"WARNING", "#f39c12"}, {"ERROR", "#e74c3c"},
        {"DEBUG", "#95a5a6"}, {"info", "#333333"},    {"", "#333333"},        {"FATAL", "#333333"},
    };
    for (const auto& [level, color] : cases) {
        EXPECT_EQ(tessera::log_level_color(level), color) << level;
    }
}

TEST(LoggerWidgetTest, ShowsEachLineInItsColours) {
    LoggerWidget view;
    EXPECT_TRUE(view.isReadOnly());
    view.log("完成 <b>粗体</b> & 'quote'", "SUCCESS");
    view.log("默认级别");
    view.log("自定义", "CUSTOM<1>");

    const QStringList lines = lines_of(view);
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression first(
        R"(^\[\d\d:\d\d:\d\d\] \[SUCCESS\] 完成 <b>粗体</b> & 'quote'$)");
    EXPECT_TRUE(first.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("[INFO] 默认级别")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith("[CUSTOM<1>] 自定义")) << lines[2].toStdString();

    const QTextDocument* document = view.document();
    const std::vector<Fragment> success = fragments_of(document->findBlockByNumber(0));
    ASSERT_EQ(success.size(), 3u) << "the tag in the message must not start a bold run";
    EXPECT_EQ(success[0].color, "#27ae60");
    EXPECT_EQ(success[0].weight, QFont::Medium);
    EXPECT_EQ(success[1].color, "#27ae60");
    EXPECT_EQ(success[2].color, "#333333");
    EXPECT_NE(success[2].weight, QFont::Bold);

    const std::vector<Fragment> custom = fragments_of(document->findBlockByNumber(2));
    ASSERT_EQ(custom.size(), 3u);
    for (const Fragment& fragment : custom) {
        EXPECT_EQ(fragment.color, "#333333") << fragment.text.toStdString();
    }
    EXPECT_EQ(fragments_of(document->findBlockByNumber(1))[0].color, "#0066cc");
}

TEST(LogManagerTest, FansOutToEveryViewAndClearsThemAll) {
    LogManager hub;
    LoggerWidget repo_view;
    LoggerWidget shop_view;
    hub.subscribe(&repo_view);
    hub.subscribe(&shop_view);
    hub.subscribe(&shop_view);  // twice: still one line per log

    hub.log("第一行");
    hub.log("第二行", "WARNING");
    for (const LoggerWidget* view : {&repo_view, &shop_view}) {
        const QStringList lines = lines_of(*view);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].endsWith("[INFO] 第一行"));
        EXPECT_TRUE(lines[1].endsWith("[WARNING] 第二行"));
    }

    hub.clear_all();
    EXPECT_TRUE(repo_view.toPlainText().isEmpty());
    EXPECT_TRUE(shop_view.toPlainText().isEmpty());
    hub.log("清空之后");
    EXPECT_EQ(lines_of(repo_view).size(), 1);
    EXPECT_EQ(lines_of(shop_view).size(), 1);
}

TEST(LogManagerTest, DestroyedViewDropsOut) {
    LogManager hub;
    LoggerWidget kept;
    auto gone = std::make_unique<LoggerWidget>();
    hub.subscribe(&kept);
    hub.subscribe(gone.get());
    gone.reset();
    hub.log("仍然可用");
    hub.clear_all();
    hub.log("再一行");
    EXPECT_EQ(lines_of(kept).size(), 1);
}

}  // namespace
