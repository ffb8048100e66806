#include <gtest/gtest.h>

#include "core/automation/checkbox_reader.h"
#include "core/automation/relic_count.h"

namespace tessera {
namespace {

TEST(CheckboxReaderTest, ReadsTheInnerAreaAgainstTheThreshold) {
    const struct {
        int inner_grey;
        bool checked;
    } cases[] = {{0, false}, {85, false}, {86, true}, {255, true}};
    for (const auto& c : cases) {
        // A 25 x 25 crop (1080p) with a bright frame: margin 6, inner 13 x 13.
        cv::Mat crop(25, 25, CV_8UC3, cv::Scalar(255, 255, 255));
        crop(cv::Rect(6, 6, 13, 13)).setTo(cv::Scalar::all(c.inner_grey));
        const CheckboxReading reading = read_checkbox(crop);
        EXPECT_EQ(reading.checked, c.checked) << c.inner_grey;
        EXPECT_EQ(reading.inner_width, 13);
        EXPECT_EQ(reading.inner_height, 13);
        EXPECT_DOUBLE_EQ(reading.mean_grey, c.inner_grey);
    }
    EXPECT_TRUE(read_checkbox(cv::Mat()).inner_empty);
    EXPECT_FALSE(read_checkbox(cv::Mat()).checked);
}

TEST(RelicCountTest, TakesTheFirstRunOfDecimalDigits) {
    using Status = RelicCountParse::Status;
    const struct {
        std::string text;
        Status status;
        int count;
    } cases[] = {
        {"12/300", Status::Ok, 12},
        {"\xEF\xBC\x91\xEF\xBC\x92/300", Status::Ok, 12},  // full-width １２
        {"数量：7个", Status::Ok, 7},
        {"\xD9\xA3", Status::Ok, 3},  // Arabic-Indic three
        {"遗物", Status::NoDigits, 0},
        {"", Status::NoDigits, 0},
        {"99999999999", Status::Invalid, 0},
    };
    for (const auto& c : cases) {
        const RelicCountParse parsed = parse_relic_count(c.text);
        EXPECT_EQ(parsed.status, c.status) << c.text;
        EXPECT_EQ(parsed.count, c.count) << c.text;
    }
}

}  // namespace
}  // namespace tessera
