#include "sim_test_support.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace tessera::sim::test {

Scenario scenario_from(const std::string& json) {
    ScenarioResult result = parse_scenario(json, "/tmp", TESSERA_SIM_DATA_DIR);
    EXPECT_EQ(result.error, "");
    return result.scenario;
}

const Assets& assets() {
    static Assets loaded;
    static const std::string error = loaded.load(TESSERA_SIM_DATA_DIR, "Noto Sans CJK SC");
    EXPECT_EQ(error, "");
    return loaded;
}

cv::Mat render(const Game& game, QSize client) {
    QImage image(client, QImage::Format_RGB888);
    {
        QPainter painter(&image);
        FramePainter(painter, client, assets()).paint(game);
    }
    cv::Mat rgb(image.height(), image.width(), CV_8UC3, image.bits(), image.bytesPerLine());
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

Game make_game(const Scenario& scenario) {
    return Game(
        scenario, [](int, std::function<void()> task) { task(); }, nullptr);
}

std::optional<cv::Rect> find_cursor(const cv::Mat& frame) {
    const int W = frame.cols, H = frame.rows;
    const int rx = int(W * 0.46), ry = int(H * 0.19);
    const int rw = std::min(int(W * 0.5), W - rx), rh = std::min(int(H * 0.49), H - ry);
    cv::Mat hsv, channels[3], blurred, edges;
    cv::cvtColor(frame(cv::Rect(rx, ry, rw, rh)), hsv, cv::COLOR_BGR2HSV);
    cv::split(hsv, channels);
    cv::GaussianBlur(channels[2], blurred, cv::Size(5, 5), 0);
    cv::Canny(blurred, edges, 80, 150);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edges, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::optional<cv::Rect> best;
    long best_score = -1;
    for (const auto& c : contours) {
        const double area = cv::contourArea(c);
        const cv::Rect box = cv::boundingRect(c);
        const double aspect = box.height ? double(box.width) / box.height : 0;
        if (area < 500 || area > 40000)
            continue;
        std::vector<cv::Point> poly;
        cv::approxPolyDP(c, poly, 0.04 * cv::arcLength(c, true), true);
        if (poly.size() != 4 || aspect < 0.85 || aspect > 1.15)
            continue;
        const long score = long(box.y) * 10000 + box.x;
        if (score > best_score) {
            best_score = score;
            best = cv::Rect(box.x + rx, box.y + ry, box.width, box.height);
        }
    }
    return best;
}

double match_score(const cv::Mat& area, const cv::Mat& templ, double fx, double fy) {
    const int tw = int(templ.cols * fx), th = int(templ.rows * fy);
    if (tw < 1 || th < 1 || tw > area.cols || th > area.rows)
        return 0;
    cv::Mat scaled, grey, result;
    cv::resize(templ, scaled, cv::Size(tw, th));
    cv::cvtColor(area, grey, cv::COLOR_BGR2GRAY);
    cv::matchTemplate(grey, scaled, result, cv::TM_CCOEFF_NORMED);
    double max = 0;
    cv::minMaxLoc(result, nullptr, &max);
    return max;
}

cv::Mat load_grey(const std::string& data_file) {
    cv::Mat colour =
        cv::imread(std::string(TESSERA_SIM_DATA_DIR) + "/" + data_file, cv::IMREAD_COLOR);
    cv::Mat grey;
    if (!colour.empty())
        cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

std::string relic_state(const cv::Mat& frame) {
    static const cv::Mat cup = load_grey("icon_cup.png");
    static const cv::Mat bookmark = load_grey("icon_bookmark.png");
    const auto cursor = find_cursor(frame);
    if (!cursor)
        return "Light";
    const double scale = cursor->width / 92.0;
    const cv::Rect inner(cursor->x + 2, cursor->y + 2, cursor->width - 4, cursor->height - 4);
    if (inner.width <= 0 || inner.height <= 0)
        return "O";
    const cv::Mat in = frame(inner);
    const int zw = int(in.cols * 0.35), zh = int(in.rows * 0.35);
    const bool has_cup = match_score(in(cv::Rect(0, 0, zw, zh)), cup, scale, scale) > 0.6;
    const int bx = int(in.cols * (1 - 0.35));
    const bool has_bookmark =
        match_score(in(cv::Rect(bx, 0, in.cols - bx, zh)), bookmark, scale, scale) > 0.6;
    if (has_cup && has_bookmark)
        return "FE";
    if (has_bookmark)
        return "F";
    if (has_cup)
        return "E";
    const double offset = (1.0 - 0.55) / 2.0;
    cv::Mat hsv, channels[3];
    cv::cvtColor(in(cv::Rect(int(in.cols * offset), int(in.rows * offset), int(in.cols * 0.55),
                             int(in.rows * 0.55))),
                 hsv, cv::COLOR_BGR2HSV);
    cv::split(hsv, channels);
    return cv::mean(channels[2])[0] > 45 ? "Light" : "O";
}

cv::Mat crop(const cv::Mat& frame, const RefRegion& region, QSize client) {
    const QRect r = Scaler(client).rect(region);
    return frame(cv::Rect(r.x(), r.y(), r.width(), r.height()));
}

}  // namespace tessera::sim::test
