#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>

#include "support/game_text.h"
#include "ui/components/log_manager.h"
#include "ui/components/logger_widget.h"
#include "ui/components/player_log.h"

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

TEST(LoggerWidgetTest, WithDebugLinesOnShowsEachLineAsLoggedInItsColours) {
    LoggerWidget view;
    view.set_show_debug(true);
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

// The runs' lines as they log them, and what the player's view makes of them.
TEST(PlayerLogTest, DeveloperLinesAndNotesAreLeftOutAndReasonsSaid) {
    struct Case {
        std::string message;
        const char* level;
        std::optional<std::string> shown;  // none: left out
    };
    const std::string affix = tessera::test::affix_entry(7000002);
    const Case cases[] = {
        {"[耗时] 总计:0.412s | 截图:0.020s 检测:0.010s", "DEBUG", std::nullopt},
        {"==================================================", "INFO", std::nullopt},
        {"==================================================", "WARNING", std::nullopt},
        {"识别词条完成 (截取ROI:0.001s OCR:0.250s)", "INFO", std::nullopt},
        {"[3] 遗物状态: 自由售出 (截图:0.020s 检测:0.010s)", "INFO", "[3] 遗物状态: 自由售出"},
        {"  [正面] " + affix + " (相似度: 0.96)", "INFO", "  [正面] " + affix},
        {"不合格遗物 (insufficient_matches)", "INFO", "不合格遗物（匹配的词条不够）"},
        {"不合格遗物 (single_positive)", "INFO", "不合格遗物（只有一条正面词条）"},
        {"不合格遗物 (blacklist_match)", "INFO", "不合格遗物（含黑名单词条）"},
        {"合格遗物 (普通通用预设+法师_match) (匹配:0.001s)", "SUCCESS",
         "合格遗物（符合普通通用预设+法师）"},
        {"游戏窗口不在前台，已暂停发送按键", "WARNING", "游戏窗口不在前台，已暂停发送按键"},
        {"检测到遗物数量: 4 (自动)", "SUCCESS", "检测到遗物数量: 4 (自动)"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> shown =
            tessera::player_log_text(QString::fromStdString(c.message), c.level);
        if (!c.shown) {
            EXPECT_FALSE(shown) << c.message;
        } else {
            EXPECT_EQ(shown.value_or("<left out>").toStdString(), *c.shown);
        }
    }
}

TEST(LoggerWidgetTest, ThePlayersViewHasNoLevelTagsAndTheSwitchShowsEverythingAgain) {
    LoggerWidget view;
    EXPECT_FALSE(view.shows_debug()) << "off by default";
    view.log("开始清理...");
    view.log("[耗时] 总计:0.412s", "DEBUG");
    view.log("不合格遗物 (insufficient_matches)");
    view.log("清理失败: 游戏窗口已关闭", "ERROR");
    const QRegularExpression time_only(R"(^\[\d\d:\d\d:\d\d\] )");
    QStringList lines = lines_of(view);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    for (QString& line : lines) {
        EXPECT_TRUE(time_only.match(line).hasMatch()) << line.toStdString();
        line.remove(time_only);
    }
    EXPECT_EQ(lines, (QStringList{"开始清理...", "不合格遗物（匹配的词条不够）", "清理失败: 游戏窗口已关闭"}));
    const std::vector<Fragment> error = fragments_of(view.document()->findBlockByNumber(2));
    ASSERT_EQ(error.size(), 2u);
    EXPECT_EQ(error[1].color, "#e74c3c") << "an error stands out without its tag";

    view.set_show_debug(true);
    lines = lines_of(view);
    ASSERT_EQ(lines.size(), 4) << "the lines logged before the switch come back whole";
    EXPECT_TRUE(lines[1].endsWith("[DEBUG] [耗时] 总计:0.412s"));
    EXPECT_TRUE(lines[2].endsWith("[INFO] 不合格遗物 (insufficient_matches)"));
    view.set_show_debug(false);
    EXPECT_EQ(lines_of(view).size(), 3);
}

TEST(LogManagerTest, TheDebugSwitchReachesEveryViewAndOnesSubscribedLater) {
    LogManager hub;
    LoggerWidget first;
    hub.subscribe(&first);
    QStringList changes;
    QObject::connect(&hub, &LogManager::show_debug_changed,
                     [&](bool show) { changes << (show ? "on" : "off"); });
    hub.set_show_debug(true);
    hub.set_show_debug(true);
    LoggerWidget later;
    hub.subscribe(&later);
    EXPECT_TRUE(first.shows_debug());
    EXPECT_TRUE(later.shows_debug());
    EXPECT_EQ(changes, QStringList{"on"});
}

TEST(LogManagerTest, FansOutToEveryViewAndClearsThemAll) {
    LogManager hub;
    hub.set_show_debug(true);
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
