#include "core/calibration/icon_cut.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/automation/frame.h"
#include "core/automation/screen_layout.h"
#include "core/relic_detector/relic_detector.h"

namespace tessera {
namespace {

const char* RELIC_WORD[] = {"已装备", "已收藏"};
const char* CORNER_WORD[] = {"左上角", "右上角"};

std::vector<float> values_of(const cv::Mat& values) {
    return {values.begin<float>(), values.end<float>()};
}

float median_of(std::vector<float> v) {
    if (v.empty())
        return 0.0f;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

cv::Mat grey_float(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    grey.convertTo(grey, CV_32F);
    return grey;
}

cv::Mat resized(const cv::Mat& image, cv::Size size) {
    cv::Mat out;
    const bool shrink = size.width < image.cols || size.height < image.rows;
    cv::resize(image, out, size, 0, 0, shrink ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

// Of every `window`-sized placement inside `content`, the one whose content
// sums highest; among equal ones the most central, so an icon smaller than
// the window ends up in its middle.
cv::Rect richest_window(const cv::Mat& content, cv::Size window) {
    window.width = std::min(window.width, content.cols);
    window.height = std::min(window.height, content.rows);
    cv::Mat sums;
    cv::integral(content, sums, CV_64F);
    const double cx = (content.cols - window.width) / 2.0;
    const double cy = (content.rows - window.height) / 2.0;
    cv::Rect best(0, 0, window.width, window.height);
    double best_sum = -1.0;
    double best_distance = 0.0;
    for (int y = 0; y + window.height <= content.rows; ++y) {
        for (int x = 0; x + window.width <= content.cols; ++x) {
            const double sum = sums.at<double>(y + window.height, x + window.width) -
                               sums.at<double>(y, x + window.width) -
                               sums.at<double>(y + window.height, x) + sums.at<double>(y, x);
            const double distance = std::hypot(x - cx, y - cy);
            // Sums of equal content differ by rounding only.
            if (sum > best_sum + 1e-6 ||
                (std::abs(sum - best_sum) <= 1e-6 && distance < best_distance)) {
                best = cv::Rect(x, y, window.width, window.height);
                best_sum = sum;
                best_distance = distance;
            }
        }
    }
    return best;
}

// How far each pixel of the tile's top band differs from the tile itself.
// The cursor's frame and the tile's soft edge run along whole rows (the top)
// and whole columns (the sides); a pixel that matches its row's colour in
// the icon-free middle of the tile, or its column's colour in the icon-free
// lower part, is background. An icon matches neither.
cv::Mat tile_content(const cv::Mat& inner_grey) {
    const int w = inner_grey.cols;
    const int h = inner_grey.rows;
    const cv::Range middle_columns(int(w * 0.35), std::max(int(w * 0.35) + 1, int(w * 0.65)));
    const cv::Range lower_rows(int(h * 0.65), std::max(int(h * 0.65) + 1, int(h * 0.9)));
    std::vector<float> row_background(h);
    std::vector<float> column_background(w);
    for (int y = 0; y < h; ++y)
        row_background[y] = median_of(values_of(inner_grey.row(y).colRange(middle_columns)));
    for (int x = 0; x < w; ++x)
        column_background[x] = median_of(values_of(inner_grey.col(x).rowRange(lower_rows)));
    cv::Mat content(h, w, CV_32F);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float v = inner_grey.at<float>(y, x);
            content.at<float>(y, x) =
                std::min(std::abs(v - row_background[y]), std::abs(v - column_background[x]));
        }
    }
    return content;
}

// The same for the merchant's icon region: its rim is the goods tile.
cv::Mat region_content(const cv::Mat& grey) {
    const int rim = std::max(1, std::min(grey.cols, grey.rows) / 50);
    std::vector<float> rim_values;
    for (int y = 0; y < grey.rows; ++y) {
        for (int x = 0; x < grey.cols; ++x) {
            if (x < rim || y < rim || x >= grey.cols - rim || y >= grey.rows - rim)
                rim_values.push_back(grey.at<float>(y, x));
        }
    }
    const float background = median_of(std::move(rim_values));
    cv::Mat content;
    cv::absdiff(grey, cv::Scalar(background), content);
    return content;
}

}  // namespace

IconCut cut_tile_icon(const Frame& frame, CalibratedIcon icon,
                      const ScreenTextReader& reader, const RelicDetector& detector) {
    const int side = icon == CalibratedIcon::BOOKMARK ? 1 : 0;
    const std::string want =
        std::string("请把光标移到一件") + RELIC_WORD[side] + "的遗物上后再截取";
    if (!reader)
        return IconCut::fail("OCR 引擎未加载，无法确认游戏画面，请稍后再试");
    if (!read_ritual_title(frame, reader).passed)
        return IconCut::fail("当前画面不是遗物仪式画面：请在游戏中打开遗物仪式画面后再截取");
    const auto cursor = detector.detect_cursor(frame.pixels);
    const TileZones zones = cursor ? detector.tile_zones(frame.pixels, *cursor) : TileZones{};
    const cv::Rect zone = side == 1 ? zones.bookmark : zones.cup;
    if (!cursor || zone.empty())
        return IconCut::fail("未找到遗物光标：请把光标停在一件遗物上后再截取");
    const RelicDetail detail = detector.inspect_tile(frame.pixels, *cursor);
    if (detail.brightness > detector.tuning().brightness_threshold) {
        return IconCut::fail("光标所在的遗物格子是亮的（可自由售出的遗物没有图标）：" + want +
                             "。若已装备的遗物也显示为亮格，请检查游戏亮度（建议为 6）");
    }

    // Everything at the reference scale: the cursor 92 pixels wide.
    const double f = RelicDetector::TEMPLATE_REFERENCE_WIDTH / cursor->width;
    const cv::Size inner_size(std::max(1, int(std::lround(zones.inner.width * f))),
                              std::max(1, int(std::lround(zones.inner.height * f))));
    const cv::Mat inner = resized(frame.pixels(zones.inner), inner_size);
    const cv::Rect zone_ref =
        cv::Rect(int(std::lround((zone.x - zones.inner.x) * f)),
                 int(std::lround((zone.y - zones.inner.y) * f)), int(std::lround(zone.width * f)),
                 int(std::lround(zone.height * f))) &
        cv::Rect(0, 0, inner.cols, inner.rows);
    const cv::Mat content = tile_content(grey_float(inner))(zone_ref);
    const cv::Rect window = richest_window(content, icon_info(icon).reference_size);
    if (cv::mean(content(window))[0] < MIN_ICON_CONTRAST) {
        return IconCut::fail(std::string("光标所在遗物的") + CORNER_WORD[side] + "没有图标：" +
                             want);
    }
    cv::Mat cut = inner(zone_ref)(window).clone();
    if (cut.size() != icon_info(icon).reference_size)
        cut = resized(cut, icon_info(icon).reference_size);
    return IconCut::ok(cut);
}

IconCut cut_merchant_icon(const Frame& frame, const ScreenTextReader& reader) {
    if (!reader)
        return IconCut::fail("OCR 引擎未加载，无法确认游戏画面，请稍后再试");
    if (!read_merchant_title(frame, reader).passed)
        return IconCut::fail("当前画面不是商人界面：请在游戏中打开商人的商品列表后再截取");
    const Region& r = layout::RELIC_ICON_REGION;
    const cv::Mat region = frame.region(r);
    if (region.empty())
        return IconCut::fail("截图中没有图标区域：游戏窗口太小");
    const cv::Mat reference = resized(region, cv::Size(r.x2 - r.x1, r.y2 - r.y1));
    const cv::Mat content = region_content(grey_float(reference));
    const cv::Size size = icon_info(CalibratedIcon::RELIC_GOODS).reference_size;
    const cv::Rect window = richest_window(content, size);
    if (cv::mean(content(window))[0] < MIN_ICON_CONTRAST) {
        return IconCut::fail(
            "图标区域里没有图标：请把商品列表滚动到遗物，让遗物图标位于列表左下角的图标区域");
    }
    cv::Mat cut = reference(window).clone();
    if (cut.size() != size)
        cut = resized(cut, size);
    return IconCut::ok(cut);
}

}  // namespace tessera
