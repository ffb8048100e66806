// The engine's reads, vocabulary switches and classified reads, over a fake
// recogniser and a throwaway vocabulary.
#include <gtest/gtest.h>

#include <future>
#include <iostream>
#include <sstream>

#include "core/ocr_engine/ocr_engine.h"
#include "fake_pipeline.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

// Captures what the engine prints.
class CaptureStdout {
  public:
    CaptureStdout() : previous_(std::cout.rdbuf(sink_.rdbuf())) {}
    ~CaptureStdout() { std::cout.rdbuf(previous_); }
    std::string text() const { return sink_.str(); }
    int count(const std::string& needle) const {
        int n = 0;
        const std::string s = sink_.str();
        for (size_t p = s.find(needle); p != std::string::npos; p = s.find(needle, p + 1))
            ++n;
        return n;
    }

  private:
    std::ostringstream sink_;
    std::streambuf* previous_;
};

class EngineTest : public test::TempRootsTest {
  protected:
    void SetUp() override {
        test::TempRootsTest::SetUp();
        use_temp_resource_root();
        write_text(resource_root() / "data/normal.txt", strength + "\n" + hp + "\n");
        write_text(resource_root() / "data/normal_special.txt", hermit + "\n");
        write_text(resource_root() / "data/deepnight_pos.txt", physical + "\n");
        write_text(resource_root() / "data/deepnight_neg.txt", dying + "\n" + hp_loss + "\n");
        auto fake = std::make_unique<test::FakePipeline>();
        fake_ = fake.get();
        CaptureStdout quiet;
        engine_ = std::make_unique<OCREngine>(std::move(fake));
        engine_->set_retry_pause_ms(1);
    }

    // A throwaway vocabulary of the game's texts, one file each.
    const std::string strength = test::affix_entry(7000302);
    const std::string hp = test::affix_entry(7000090);
    const std::string hermit = test::affix_entry(7032900);  // broken over two lines on screen
    const std::string physical = test::affix_entry(7001400);
    const std::string dying = test::affix_entry(6851700);    // a curse
    const std::string hp_loss = test::affix_entry(6850500);  // a curse
    test::FakePipeline* fake_ = nullptr;
    std::unique_ptr<OCREngine> engine_;
};

TEST_F(EngineTest, LoadsNormalVocabularyAtConstruction) {
    EXPECT_EQ(engine_->current_mode(), RelicMode::NORMAL);
    ASSERT_TRUE(engine_->corrector());
    EXPECT_EQ(engine_->corrector()->entries().size(), 3u);
    EXPECT_EQ(engine_->corrector()->threshold(), 0.7);
}

TEST_F(EngineTest, BlankLines) {
    EXPECT_TRUE(engine_->is_blank_line(cv::Mat()));
    EXPECT_TRUE(engine_->is_blank_line(cv::Mat(100, 100, CV_8UC3, cv::Scalar(0, 0, 0))));
    // Two grey levels 20 apart: variance exactly 100.
    cv::Mat half(10, 10, CV_8UC1, cv::Scalar(10));
    half(cv::Rect(0, 0, 10, 5)).setTo(30);
    EXPECT_FALSE(engine_->is_blank_line(half));
    EXPECT_TRUE(engine_->is_blank_line(half, 100.0001));
    EXPECT_FALSE(engine_->is_blank_line(half, 100.0));

    CaptureStdout out;
    const auto [text, score] =
        engine_->recognize_single_line(cv::Mat(100, 100, CV_8UC3, cv::Scalar(0, 0, 0)));
    EXPECT_EQ(text, "");
    EXPECT_EQ(score, 0.0);
    EXPECT_EQ(fake_->calls, 0);
    EXPECT_NE(out.text().find("[单行OCR] 检测到空行（方差过低），跳过"), std::string::npos);
}

TEST_F(EngineTest, SingleLineRead) {
    CaptureStdout out;
    EXPECT_EQ(engine_->recognize_single_line(
                  fake_->line({" " + strength.substr(0, 6), strength.substr(6) + " "}, {0.9, 0.5})),
              std::make_pair(strength, 0.9));
    EXPECT_NE(out.text().find("[单行OCR] 识别结果: '" + strength + "' (置信度: 0.9000)"),
              std::string::npos);
    EXPECT_NE(out.text().find("[OCR耗时] recognize_single_line: "), std::string::npos);
    EXPECT_EQ(engine_->recognize_single_line(fake_->line({"一"})),
              std::make_pair(std::string(""), 0.0));
    EXPECT_NE(out.text().find("[单行OCR] 识别到噪声'一'，返回空"), std::string::npos);
    EXPECT_EQ(engine_->recognize_single_line(fake_->line({})),
              std::make_pair(std::string(""), 0.0));
    EXPECT_EQ(engine_->recognize_single_line(fake_->failing_line("boom")),
              std::make_pair(std::string(""), 0.0));
    EXPECT_NE(out.text().find("[错误] 单行OCR识别失败: boom"), std::string::npos);
}

TEST_F(EngineTest, RawRead) {
    CaptureStdout out;
    RawResult r = engine_->recognize_raw(fake_->line({"遗物", "仪式 "}));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.entries, std::vector<std::string>{"遗物仪式"});
    EXPECT_NE(out.text().find("[原始OCR] 识别结果: '遗物仪式'"), std::string::npos);
    // A blank image still goes to the recogniser: screen checks have no blank test.
    r = engine_->recognize_raw(cv::Mat(10, 10, CV_8UC3, cv::Scalar(0, 0, 0)));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.entries.empty());
    EXPECT_EQ(fake_->calls, 2);
    r = engine_->recognize_raw(fake_->line({" ", "\u3000"}));
    EXPECT_FALSE(r.success);
    EXPECT_NE(out.text().find("[原始OCR] 识别结果为空"), std::string::npos);
    r = engine_->recognize_raw(fake_->failing_line("bad"));
    EXPECT_FALSE(r.success);
    EXPECT_NE(out.text().find("[错误] OCR识别失败: bad"), std::string::npos);
}

TEST_F(EngineTest, VocabularySwitch) {
    CaptureStdout out;
    EXPECT_TRUE(engine_->load_vocabulary(RelicMode::DEEPNIGHT));
    EXPECT_EQ(engine_->current_mode(), RelicMode::DEEPNIGHT);
    EXPECT_EQ(engine_->corrector()->entries(),
              (std::vector<std::string>{physical, dying, hp_loss}));
    EXPECT_NE(out.text().find("词条库加载完成 (共3条)"), std::string::npos);

    // Every file of a mode missing: an empty vocabulary that corrects nothing.
    std::filesystem::remove(resource_root() / "data/normal.txt");
    std::filesystem::remove(resource_root() / "data/normal_special.txt");
    EXPECT_TRUE(engine_->load_vocabulary(RelicMode::NORMAL));
    EXPECT_TRUE(engine_->corrector()->entries().empty());
}

TEST_F(EngineTest, UnreadableVocabularyKeepsPrevious) {
    std::filesystem::remove(resource_root() / "data/deepnight_neg.txt");
    std::filesystem::create_directories(resource_root() / "data/deepnight_neg.txt");
    CaptureStdout out;
    EXPECT_FALSE(engine_->load_vocabulary(RelicMode::DEEPNIGHT));
    EXPECT_EQ(engine_->current_mode(), RelicMode::NORMAL);
    EXPECT_NE(out.text().find("[错误] 词条库加载失败: cannot read"), std::string::npos);
}

TEST_F(EngineTest, ClassifiesNormalAffixes) {
    CaptureStdout out;
    const std::vector<cv::Mat> lines = {fake_->line({strength}), fake_->line({hp.substr(0, 12)}),
                                        cv::Mat(24, 200, CV_8UC3, cv::Scalar(0)),
                                        fake_->line({"完全无关的文字"})};
    const ClassificationResult r =
        engine_->recognize_with_classification_from_lines(lines, RelicMode::NORMAL);
    ASSERT_TRUE(r.success);
    ASSERT_EQ(r.affixes.size(), 2u);
    EXPECT_EQ(r.affixes[0].cleaned_text, strength);
    EXPECT_EQ(r.affixes[1].cleaned_text, hp);
    for (const auto& a : r.affixes) {
        EXPECT_EQ(a.text, a.cleaned_text);
        EXPECT_TRUE(a.is_positive);
        EXPECT_FALSE(a.is_unknown);
        EXPECT_GE(a.similarity, 0.7);
    }
    EXPECT_EQ(r.positive_count, 2);
    EXPECT_EQ(r.negative_count, 0);
    EXPECT_EQ(r.retry_count, 1);
    EXPECT_EQ(fake_->calls, 3);  // the blank line costs no recognition
    EXPECT_EQ(out.count("[词条库切换]"), 0);

    const Json j = classification_to_json(r);
    EXPECT_EQ(j.dump(), Json::parse(j.dump()).dump());
    EXPECT_EQ(j["affixes"][0].begin().key(), "text");
    EXPECT_EQ(j["retry_count"], 1);
}

// With a run's cache a line picture is read once, and its copy (another
// buffer, which the fake would not know) is answered as the picture was.
TEST_F(EngineTest, ARunsCacheReadsEachLinePictureOnce) {
    CaptureStdout out;
    const std::vector<cv::Mat> lines = {fake_->line({strength}), fake_->line({hp}),
                                        cv::Mat(24, 200, CV_8UC3, cv::Scalar(0))};
    LineReadCache cache;
    cache.start();
    const ClassificationResult first = engine_->recognize_with_classification_from_lines(
        lines, RelicMode::NORMAL, nullptr, &cache);
    ASSERT_TRUE(first.success);
    EXPECT_EQ(fake_->calls, 2);
    const std::vector<cv::Mat> copies = {lines[1].clone(), lines[0].clone()};
    const ClassificationResult again = engine_->recognize_with_classification_from_lines(
        copies, RelicMode::NORMAL, nullptr, &cache);
    EXPECT_EQ(fake_->calls, 2);
    ASSERT_EQ(again.affixes.size(), 2u);
    EXPECT_EQ(again.affixes[0].cleaned_text, hp);
    EXPECT_EQ(again.affixes[1].cleaned_text, strength);
    // The blank line never reaches the cache.
    EXPECT_EQ(cache.counts().lines, 4);
    EXPECT_EQ(cache.counts().hits, 2);

    cache.set_verify(true);
    engine_->recognize_with_classification_from_lines(lines, RelicMode::NORMAL, nullptr, &cache);
    EXPECT_EQ(fake_->calls, 4);
    EXPECT_EQ(cache.counts().mismatches, 0);
}

TEST_F(EngineTest, ClassifiesDeepnightSignsAndSwitchesOnce) {
    CaptureStdout out;
    const std::vector<cv::Mat> lines = {fake_->line({dying}), fake_->line({physical}),
                                        fake_->line({hp_loss})};
    ClassificationResult r =
        engine_->recognize_with_classification_from_lines(lines, RelicMode::DEEPNIGHT);
    ASSERT_TRUE(r.success);
    ASSERT_EQ(r.affixes.size(), 3u);
    EXPECT_FALSE(r.affixes[0].is_positive);
    EXPECT_TRUE(r.affixes[1].is_positive);
    EXPECT_FALSE(r.affixes[2].is_positive);
    EXPECT_EQ(r.positive_count, 1);
    EXPECT_EQ(r.negative_count, 2);
    r = engine_->recognize_with_classification_from_lines(lines, RelicMode::DEEPNIGHT);
    EXPECT_EQ(out.count("[词条库切换] normal -> deepnight"), 1);
    EXPECT_EQ(out.count("[词条库切换]"), 1);
}

TEST_F(EngineTest, SixBlankLinesGiveTheEmptyResult) {
    CaptureStdout out;
    const std::vector<cv::Mat> lines(6, cv::Mat(24, 200, CV_8UC3, cv::Scalar(0, 0, 0)));
    const ClassificationResult r = engine_->recognize_with_classification_from_lines(lines);
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.affixes.empty());
    EXPECT_FALSE(r.retry_count.has_value());
    EXPECT_EQ(r.recognition_time, 0.0);
    EXPECT_EQ(fake_->calls, 0);
    EXPECT_EQ(out.count("OCR未识别到任何文字，重试中..."), 2);
    EXPECT_NE(out.text().find("[重试 1/3]"), std::string::npos);
    EXPECT_NE(out.text().find("[重试 2/3]"), std::string::npos);
    EXPECT_FALSE(classification_to_json(r).contains("retry_count"));
}

TEST_F(EngineTest, UnmatchedTextFailsAfterThreeTries) {
    CaptureStdout out;
    const ClassificationResult r = engine_->recognize_with_classification_from_lines(
        {fake_->line({"完全无关"}), fake_->line({"毫不相干"})});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.retry_count, 3);
    EXPECT_EQ(fake_->calls, 6);
    EXPECT_EQ(out.count("识别到2条文本，但都不匹配词条库（全未知词条），重试中..."), 2);
    EXPECT_NE(out.text().find("[失败] 重试3次后仍未识别到任何词条库内的词条（识别到2条未知文本）"),
              std::string::npos);
}

TEST_F(EngineTest, NoCorrectorKeepsNothing) {
    std::filesystem::remove(resource_root() / "data/normal.txt");
    std::filesystem::create_directories(resource_root() / "data/normal.txt");
    std::unique_ptr<OCREngine> bare;
    auto fake = std::make_unique<test::FakePipeline>();
    auto* f = fake.get();
    CaptureStdout out;
    bare = std::make_unique<OCREngine>(std::move(fake));
    bare->set_retry_pause_ms(1);
    EXPECT_FALSE(bare->corrector());
    EXPECT_FALSE(bare->current_mode().has_value());
    EXPECT_NE(out.text().find("[警告] 词条库加载失败: "), std::string::npos);
    EXPECT_NE(out.text().find("将继续使用OCR结果，不进行纠错"), std::string::npos);
    const auto r = bare->recognize_with_classification_from_lines({f->line({strength})});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.retry_count, 3);
}

TEST_F(EngineTest, TwoRunsNeverInterleave) {
    // A slow recogniser and two runs in two modes: the lock must keep each
    // classified read whole, so each sees its own vocabulary all through.
    fake_->delay_ms = 5;
    const std::vector<cv::Mat> normal_lines = {fake_->line({strength}), fake_->line({hp})};
    const std::vector<cv::Mat> deep_lines = {fake_->line({dying}), fake_->line({physical})};
    CaptureStdout out;
    auto run = [&](const std::vector<cv::Mat>& lines, RelicMode mode) {
        int ok = 0;
        for (int i = 0; i < 10; ++i)
            ok +=
                engine_->recognize_with_classification_from_lines(lines, mode).affixes.size() == 2;
        return ok;
    };
    auto a = std::async(std::launch::async, run, normal_lines, RelicMode::NORMAL);
    auto b = std::async(std::launch::async, run, deep_lines, RelicMode::DEEPNIGHT);
    EXPECT_EQ(a.get(), 10);
    EXPECT_EQ(b.get(), 10);
    EXPECT_EQ(fake_->max_active, 1);
}

// What a run's sink is told.
struct CollectingSink : LowConfidenceSink {
    void report(const LowConfidenceLine& line) override { lines.push_back(line); }
    std::vector<LowConfidenceLine> lines;
};

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST_F(EngineTest, LinesUnder85PercentOrUnmatchedGoToTheSinkWithTheirPicture) {
    const std::string misread = strength.substr(0, 3) + "X" + strength.substr(6);
    const cv::Mat exact = fake_->line({strength});
    const cv::Mat low = fake_->line({misread});                     // 0.75: corrected, but barely
    const cv::Mat close = fake_->line({hp.substr(0, 15)});          // 0.91: corrected, not reported
    const cv::Mat unknown = fake_->line({"完全不认识的血量文字"});  // no text of the game
    const cv::Mat blank(24, 200, CV_8UC3, cv::Scalar(0, 0, 0));
    CollectingSink sink;
    CaptureStdout quiet;
    const ClassificationResult result = engine_->recognize_with_classification_from_lines(
        {exact, blank, low, close, unknown}, RelicMode::NORMAL, &sink);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.affixes.size(), 3u);

    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0].text, misread);
    EXPECT_EQ(sink.lines[0].best_entry, strength);
    EXPECT_DOUBLE_EQ(sink.lines[0].similarity, 0.75);
    EXPECT_EQ(sink.lines[0].mode, RelicMode::NORMAL);
    EXPECT_TRUE(same_pixels(sink.lines[0].image, low));
    EXPECT_EQ(sink.lines[1].text, "完全不认识的血量文字");
    EXPECT_LT(sink.lines[1].similarity, CORRECTION_CONFIG.similarity_threshold);
    EXPECT_FALSE(sink.lines[1].best_entry.empty());
    EXPECT_TRUE(same_pixels(sink.lines[1].image, unknown));

    // Without a sink the same read is just a read.
    EXPECT_EQ(engine_->recognize_with_classification_from_lines({exact, low}, RelicMode::NORMAL)
                  .affixes.size(),
              2u);
}

TEST_F(EngineTest, SinkHearsOnlyTheReturnedTryAndSeesBothHalvesOfAMergedLine) {
    // The two lines of an effect the game breaks, four characters misread: 0.85.
    const std::string shown = test::shown_text(7032900);
    const std::string tail = shown.substr(shown.find('\n') + 1);
    const cv::Mat first = fake_->line({shown.substr(0, shown.find('\n'))});
    const cv::Mat second = fake_->line({tail.substr(0, tail.size() - 12) + "甲乙丙丁"});
    CollectingSink sink;
    CaptureStdout quiet;
    const ClassificationResult merged = engine_->recognize_with_classification_from_lines(
        {first, second}, RelicMode::NORMAL, &sink);
    ASSERT_EQ(merged.affixes.size(), 1u);
    EXPECT_EQ(merged.affixes[0].cleaned_text, hermit);
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].text, hermit.substr(0, hermit.size() - 12) + "甲乙丙丁");
    cv::Mat both;
    cv::vconcat(first, second, both);
    EXPECT_TRUE(same_pixels(sink.lines[0].image, both));

    // Three failed tries of the same line: one report, not three.
    sink.lines.clear();
    const ClassificationResult failed = engine_->recognize_with_classification_from_lines(
        {fake_->line({"毫无关系"})}, RelicMode::NORMAL, &sink);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.retry_count, 3);
    EXPECT_EQ(sink.lines.size(), 1u);
}

TEST_F(EngineTest, EntryAddedToTheUserVocabularyIsCorrectedToOnTheNextRead) {
    write_text(app_root() / "data/user_vocabulary/deepnight.txt", "自定义甲\n\xFF\n自定义甲\n");
    const cv::Mat line = fake_->line({"完全不认识的文字"});
    CaptureStdout out;
    EXPECT_FALSE(
        engine_->recognize_with_classification_from_lines({line}, RelicMode::NORMAL).success);

    ASSERT_TRUE(add_user_vocabulary_entries(RelicMode::NORMAL, {"完全不认识的文字"}));
    CollectingSink sink;
    const ClassificationResult after =
        engine_->recognize_with_classification_from_lines({line}, RelicMode::NORMAL, &sink);
    ASSERT_TRUE(after.success);
    EXPECT_EQ(after.affixes[0].cleaned_text, "完全不认识的文字");
    EXPECT_EQ(after.affixes[0].similarity, 1.0);
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(out.count("用户词条库已更改"), 1);

    // The other mode's file, bad lines and all, comes in with its mode.
    EXPECT_TRUE(engine_
                    ->recognize_with_classification_from_lines({fake_->line({"自定义甲"})},
                                                               RelicMode::DEEPNIGHT)
                    .success);
    EXPECT_EQ(engine_->corrector()->entries().size(), 4u);
    EXPECT_EQ(out.count("[警告] 用户词条库"), 2);  // the invalid line and the repeat
}

}  // namespace
}  // namespace tessera
