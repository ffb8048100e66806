// Classified reads of a relic's six rendered line images (three slots of two
// lines) with the real recogniser and the shipped vocabulary: what an affix
// the vocabulary lacks does to the affixes beside it, and which reads reach
// the unknown-affix sink, with which picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <sstream>

#include "core/ocr_engine/ocr_engine.h"
#include "line_renderer.h"
#include "shipped_engine.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

struct CollectingSink : LowConfidenceSink {
    void report(const LowConfidenceLine& line) override { lines.push_back(line); }
    std::vector<LowConfidenceLine> lines;
};

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

class SlotRecognitionTest : public test::TempRootsTest {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        engine_ = test::quiet_shipped_engine(test::source_root().string(), error).release();
        ASSERT_TRUE(engine_) << error;
        engine_->set_retry_pause_ms(1);
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }
    static OCREngine* engine_;
};
OCREngine* SlotRecognitionTest::engine_ = nullptr;

constexpr const char* UNKNOWN = "未知的神秘效果";             // in no vocabulary: not the game's
constexpr const char* HINT = "【F2】10个【F】确认【Q】取消";  // the purchase dialog's key hints

TEST_F(SlotRecognitionTest, EachSlotIsReadOnItsOwn) {
    using test::affix_entry;
    using test::shown_text;
    // Drawn as the game writes them; read back as their entries.
    const std::string vigor = shown_text(7000002), vigor_entry = affix_entry(7000002);
    const std::string attack = shown_text(7001402), attack_entry = affix_entry(7001402);
    const std::string curse = shown_text(6800000), curse_entry = affix_entry(6800000);
    const std::string hermit = shown_text(7032900);
    const std::string hermit_first = hermit.substr(0, hermit.find('\n'));
    const std::string hermit_second = hermit.substr(hermit.find('\n') + 1);
    struct Unknown {
        std::string text;
        size_t line;  // the line image of its picture
    };
    struct Case {
        const char* name;
        RelicMode mode;
        std::array<std::string, 6> lines;  // "" a blank line
        std::vector<std::string> affixes;  // cleaned texts, in order
        std::vector<Unknown> unknown;      // what reaches the sink, in order
    } cases[] = {
        {"unknown affix before two wanted ones",
         RelicMode::NORMAL,
         {UNKNOWN, "", vigor, "", attack, ""},
         {vigor_entry, attack_entry},
         {{UNKNOWN, 0}}},
        {"unknown affix and one known",
         RelicMode::NORMAL,
         {UNKNOWN, "", vigor, "", "", ""},
         {vigor_entry},
         {{UNKNOWN, 0}}},
        {"unknown affix between two known",
         RelicMode::NORMAL,
         {vigor, "", UNKNOWN, "", attack, ""},
         {vigor_entry, attack_entry},
         {{UNKNOWN, 2}}},
        {"two unknown affixes stay two",
         RelicMode::NORMAL,
         {UNKNOWN, "", "完全陌生的词条效果", "", "", ""},
         {},
         {{UNKNOWN, 0}, {"完全陌生的词条效果", 2}}},
        {"affix broken over its slot's two lines",
         RelicMode::NORMAL,
         {hermit_first, hermit_second, vigor, "", "", ""},
         {affix_entry(7032900), vigor_entry},
         {}},
        {"two affixes run together on one line",
         RelicMode::NORMAL,
         {vigor_entry + "1" + attack_entry, "", "", "", "", ""},
         {vigor_entry, attack_entry},
         {}},
        {"run-together marker at the end of a slot",
         RelicMode::NORMAL,
         {vigor_entry + "1", "", attack, "", "", ""},
         {vigor_entry, attack_entry},
         {}},
        {"unknown affix over a known negative one in its slot",
         RelicMode::DEEPNIGHT,
         {UNKNOWN, curse, attack, "", "", ""},
         {curse_entry, attack_entry},
         {{UNKNOWN, 0}}},
        {"key hints in the affix area beside an affix",
         RelicMode::NORMAL,
         {HINT, "", vigor, "", "", ""},
         {vigor_entry},
         {}},
        {"key hints alone", RelicMode::NORMAL, {HINT, "", "", "", "", ""}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cv::Mat> images;
        for (const std::string& text : c.lines) {
            images.push_back(!text.empty() ? test::render_line(text, {})
                                           : cv::Mat(24, 400, CV_8UC3, cv::Scalar(19, 21, 24)));
        }
        CollectingSink sink;
        std::ostringstream console;
        std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
        const ClassificationResult result =
            engine_->recognize_with_classification_from_lines(images, c.mode, &sink);
        std::cout.rdbuf(previous);

        std::vector<std::string> affixes;
        for (const AffixRecord& affix : result.affixes)
            affixes.push_back(affix.cleaned_text);
        EXPECT_EQ(affixes, c.affixes) << console.str();
        EXPECT_EQ(result.success, !c.affixes.empty());
        EXPECT_EQ(result.retry_count, c.affixes.empty() ? 3 : 1);

        std::vector<std::string> unknown_texts;
        for (const Unknown& u : c.unknown)
            unknown_texts.push_back(u.text);
        EXPECT_EQ(result.unknown_affixes, unknown_texts);
        EXPECT_EQ(sink.lines.size(), c.unknown.size()) << console.str();
        for (size_t i = 0; i < std::min(c.unknown.size(), sink.lines.size()); ++i) {
            const Unknown& expected = c.unknown[i];
            EXPECT_EQ(sink.lines[i].text, expected.text);
            EXPECT_TRUE(same_pixels(sink.lines[i].image, images[expected.line])) << expected.text;
        }
    }
}

}  // namespace
}  // namespace tessera
