// A run's cache of line reads: which pictures meet, what is kept, its bounds,
// its life, and the verify mode that reads every hit again.
#include "core/ocr_engine/line_read_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <opencv2/imgproc.hpp>

#include "support/console_capture.h"
#include "support/game_text.h"

namespace tessera {
namespace {

// A flat dark line with a block of bright noise (the "text") at column `x`.
cv::Mat line_with_text(int x, int seed = 1, int width = 300) {
    cv::Mat line(30, width, CV_8UC3, cv::Scalar(20, 20, 20));
    cv::Mat text(30, 100, CV_8UC3);
    cv::theRNG().state = seed;
    cv::randu(text, 100, 255);
    text.copyTo(line(cv::Rect(x, 0, 100, 30)));
    return line;
}

// Reads every picture as `reading`, counting the calls.
struct CountingReader {
    LineReading reading{{test::affix_entry(7000002)}, {0.97}, ""};
    int calls = 0;
    LineReadCache::Reader reader() {
        return [this](const cv::Mat&) {
            ++calls;
            return reading;
        };
    }
};

class LineReadCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("TESSERA_OCR_CACHE_VERIFY");
        cache.start();
    }
    LineReadCache cache;
    CountingReader reader;
};

// The key is the picture after the recogniser's trim: an exact copy, or the
// same text columns elsewhere on a flat line, is the same picture; any other
// pixel of the text, size or colour form decides.
TEST_F(LineReadCacheTest, PicturesMeetExactlyWhenTheRecogniserSeesTheSame) {
    const cv::Mat first = line_with_text(100);
    cv::Mat one_pixel = first.clone();
    one_pixel.at<cv::Vec3b>(15, 150)[1] ^= 1;
    cv::Mat grey_text;
    cv::cvtColor(first, grey_text, cv::COLOR_BGR2GRAY);
    cv::Mat grey_as_bgr;
    cv::cvtColor(grey_text, grey_as_bgr, cv::COLOR_GRAY2BGR);
    const struct {
        const char* what;
        cv::Mat picture;
        bool meets;
    } cases[] = {
        {"an exact copy", first.clone(), true},
        {"the text further left on the line", line_with_text(40), true},
        {"the text on a wider line", line_with_text(100, 1, 400), true},
        {"one pixel of the text changed", one_pixel, false},
        {"other text", line_with_text(100, 2), false},
        {"the text stretched",
         [&] {
             cv::Mat wide;
             cv::resize(first, wide, cv::Size(), 1.1, 1.0, cv::INTER_NEAREST);
             return wide;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cache.start();
        cache.read(first, reader.reader());
        const int calls = reader.calls;
        const LineReading read = cache.read(c.picture, reader.reader());
        EXPECT_EQ(reader.calls - calls, c.meets ? 0 : 1);
        EXPECT_EQ(cache.counts().hits, c.meets ? 1 : 0);
        EXPECT_EQ(read.texts, reader.reading.texts);
        EXPECT_EQ(read.scores, reader.reading.scores);
    }
    // A grey picture is read as BGR: it meets its BGR twin.
    cache.start();
    cache.read(grey_text, reader.reader());
    cache.read(grey_as_bgr, reader.reader());
    EXPECT_EQ(cache.counts().hits, 1);
}

TEST_F(LineReadCacheTest, KeepsWhatTheReadGaveButNeverAFailure) {
    const cv::Mat line = line_with_text(100);
    reader.reading = {{}, {}, "recognition failed: out of memory"};
    EXPECT_EQ(cache.read(line, reader.reader()).error, reader.reading.error);
    reader.reading = {{"【", test::affix_entry(7000002)}, {0.5, 0.91234567}, ""};
    cache.read(line, reader.reader());
    reader.reading = {};
    const LineReading kept = cache.read(line, reader.reader());
    EXPECT_EQ(reader.calls, 2);
    EXPECT_EQ(kept.texts, (std::vector<std::string>{"【", test::affix_entry(7000002)}));
    EXPECT_EQ(kept.scores, (std::vector<double>{0.5, 0.91234567}));

    // Lines the recogniser reads nothing from, or refuses, are not kept either.
    const cv::Mat flat(30, 300, CV_8UC3, cv::Scalar(20, 20, 20));
    const cv::Mat floats(30, 300, CV_32FC3, cv::Scalar(0.5, 0.5, 0.5));
    for (const cv::Mat& nothing : {cv::Mat(), flat, floats}) {
        cache.read(nothing, reader.reader());
        cache.read(nothing, reader.reader());
    }
    EXPECT_EQ(reader.calls, 8);
    EXPECT_EQ(cache.entries(), 1u);
    EXPECT_EQ(cache.counts().lines, 9);
    EXPECT_EQ(cache.counts().hits, 1);
}

// A run starts empty: nothing read in the run before is answered.
TEST_F(LineReadCacheTest, LivesForOneRun) {
    const cv::Mat line = line_with_text(100);
    std::vector<std::pair<std::string, platform::LogLevel>> logged;
    const auto log = [&](const std::string& message, platform::LogLevel level) {
        logged.emplace_back(message, level);
    };
    cache.read(line, reader.reader());
    cache.read(line, reader.reader());
    cache.finish(log);
    EXPECT_EQ(cache.entries(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_EQ(cache.counts().hits, 1);  // readable after the run
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, "文字识别缓存: 命中 1 / 共 2 行");
    EXPECT_EQ(logged[0].second, platform::LogLevel::Debug);

    cache.start();
    EXPECT_EQ(cache.counts().lines, 0);
    cache.read(line, reader.reader());
    EXPECT_EQ(reader.calls, 2);

    // A run that read no affix line says nothing of it.
    cache.start();
    cache.finish(log);
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(LineReadCacheTest, KeepsNoMoreThanItsBound) {
    for (int i = 0; i < int(LineReadCache::MAX_ENTRIES) + 1; ++i)
        cache.read(line_with_text(100, i + 1), reader.reader());
    EXPECT_EQ(cache.entries(), LineReadCache::MAX_ENTRIES);
    EXPECT_LE(cache.bytes(), LineReadCache::MAX_BYTES);
    const int calls = reader.calls;
    cache.read(line_with_text(100, 1), reader.reader());  // kept
    cache.read(line_with_text(100, int(LineReadCache::MAX_ENTRIES) + 1), reader.reader());
    EXPECT_EQ(reader.calls - calls, 1);
}

// A picture read ahead is a hit when it is asked for, and only a picture the
// cache does not hold is read ahead; nothing is, with the cache off.
TEST_F(LineReadCacheTest, ReadAheadMakesTheLaterReadAHit) {
    const cv::Mat line = line_with_text(100);
    cache.read_ahead(line, reader.reader());
    cache.read_ahead(line.clone(), reader.reader());
    EXPECT_EQ(reader.calls, 1);
    EXPECT_EQ(cache.counts().lines, 0);
    EXPECT_EQ(cache.read(line, reader.reader()).texts, reader.reading.texts);
    EXPECT_EQ(reader.calls, 1);
    EXPECT_EQ(cache.summary().first, "文字识别缓存: 命中 1 / 共 1 行，提前识别 1 行");

    // A failed read ahead keeps nothing: the read asked for reads again.
    const cv::Mat other = line_with_text(100, 2);
    reader.reading.error = "recognition failed";
    cache.read_ahead(other, reader.reader());
    reader.reading.error.clear();
    cache.read(other, reader.reader());
    EXPECT_EQ(reader.calls, 3);

    cache.start();
    cache.set_enabled(false);
    cache.read_ahead(line, reader.reader());
    EXPECT_EQ(reader.calls, 3);
}

TEST_F(LineReadCacheTest, OffReadsEveryLine) {
    cache.set_enabled(false);
    const cv::Mat line = line_with_text(100);
    cache.read(line, reader.reader());
    cache.read(line, reader.reader());
    EXPECT_EQ(reader.calls, 2);
    EXPECT_EQ(cache.summary().first, "文字识别缓存: 命中 0 / 共 2 行");
}

// Verifying, every hit is read again; a fresh read that differs in any way
// is said at error level, counted, and wins.
TEST_F(LineReadCacheTest, VerifyModeReadsEveryHitAgainAndReportsADifference) {
    setenv("TESSERA_OCR_CACHE_VERIFY", "1", 1);
    cache.start();
    unsetenv("TESSERA_OCR_CACHE_VERIFY");
    ASSERT_TRUE(cache.verifying());
    const cv::Mat line = line_with_text(100);
    cache.read(line, reader.reader());
    cache.read(line, reader.reader());
    EXPECT_EQ(reader.calls, 2);
    EXPECT_EQ(cache.counts().mismatches, 0);

    const LineReading kept = reader.reading;
    for (const LineReading& other : {LineReading{{test::affix_entry(7000001)}, {0.97}, ""},
                                     LineReading{kept.texts, {0.9700001}, ""},
                                     LineReading{kept.texts, kept.scores, "failed"}}) {
        reader.reading = other;
        test::ConsoleCapture console;
        const LineReading read = cache.read(line, reader.reader());
        EXPECT_EQ(read.texts, other.texts);
        EXPECT_EQ(read.scores, other.scores);
        EXPECT_NE(console.take().find("[错误] 文字识别缓存与重新识别不一致"), std::string::npos);
    }
    EXPECT_EQ(cache.counts().mismatches, 3);
    EXPECT_EQ(cache.summary().first, "文字识别缓存: 命中 4 / 共 5 行，校验不一致 3 行");
    EXPECT_EQ(cache.summary().second, platform::LogLevel::Error);
}

}  // namespace
}  // namespace tessera
