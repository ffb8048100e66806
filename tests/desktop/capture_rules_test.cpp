#include <gtest/gtest.h>

#include "core/automation/checkbox_reader.h"
#include "core/automation/relic_count.h"
#include "core/automation/screen_checks.h"
#include "core/automation/screen_layout.h"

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

// Each check reads its own region of the frame it is given, at that frame's
// scale, and decides by its own word.
TEST(ScreenChecksTest, ReadTheirRegionOfTheFrameAtItsScale) {
    using Check = ScreenReading (*)(const Frame&, const ScreenTextReader&);
    const struct {
        const char* name;
        Check check;
        Region region;
        const char* shown;  // what the screen says when the check passes
        const char* other;  // a text of another screen
    } cases[] = {
        {"ritual", read_ritual_title, layout::RITUAL_REGION, "遗物仪式", "小壶商人巴萨"},
        {"sell", read_sell_tab, layout::SELL_REGION, "卖出", "购买"},
        {"filter", read_filter_title, layout::FILTER_TITLE_REGION, "筛选", "排序"},
        {"merchant", read_merchant_title, layout::MERCHANT_NAME_REGION, "小壶商人巴萨", "遗物"},
        {"refusal", read_purchase_refusal, layout::PURCHASE_MESSAGE_REGION, "暗痕不足", "购买"},
        {"dialog", read_purchase_dialog, layout::PURCHASE_HINT_REGION, "【F】确认【Q】取消",
         "3/10"},
        {"world", read_world_corner, layout::GAME_DETECT_REGION, "12", "1.02"},
        {"animation", read_purchase_animation, layout::PURCHASE_MESSAGE_REGION, "[F] 跳过",
         "暗痕不足"},
    };
    const Frame frame{
        cv::Mat(720, 1280, CV_8UC3, cv::Scalar::all(0)), ReferenceScale::for_client(1280, 720), {}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Region scaled = frame.scale.region(c.region);
        for (const char* text : {c.shown, c.other}) {
            cv::Size seen;
            const ScreenTextReader reader = [&](const cv::Mat& image) {
                seen = image.size();
                return std::optional<std::string>(text);
            };
            const ScreenReading reading = c.check(frame, reader);
            EXPECT_EQ(seen, cv::Size(scaled.x2 - scaled.x1, scaled.y2 - scaled.y1));
            EXPECT_EQ(reading.passed, text == c.shown) << text;
            EXPECT_EQ(reading.text_read(), text);
            EXPECT_EQ(reading.region, c.region);
        }
        // A reader that fails, and a look that failed, pass nothing.
        EXPECT_FALSE(c.check(frame, [](const cv::Mat&) { return std::nullopt; }).passed);
        EXPECT_FALSE(check_look(std::nullopt, c.check, c.region, [](const cv::Mat&) {
                         return std::optional<std::string>("卖出");
                     }).passed);
    }
}

}  // namespace
}  // namespace tessera
