#include "relic_frames.h"

#include <opencv2/imgproc.hpp>

namespace tessera::test {
namespace {

// Icon pixels (non-zero in the grey icon) painted over the frame, so the
// tile's own colour stays around the icon as it does in the game.
void paste_icon(cv::Mat& frame, const cv::Mat& icon, double scale, cv::Point at) {
    cv::Mat scaled;
    cv::resize(icon, scaled, cv::Size(int(icon.cols * scale), int(icon.rows * scale)));
    cv::Mat colour;
    cv::cvtColor(scaled, colour, cv::COLOR_GRAY2BGR);
    colour.copyTo(frame(cv::Rect(at, scaled.size())), scaled > 0);
}

}  // namespace

cv::Mat make_cup_icon() {
    cv::Mat icon = cv::Mat::zeros(24, 24, CV_8UC1);
    cv::ellipse(icon, {12, 7}, {9, 6}, 0, 0, 180, cv::Scalar(230), cv::FILLED);
    cv::rectangle(icon, {10, 12}, {13, 18}, cv::Scalar(230), cv::FILLED);
    cv::rectangle(icon, {6, 19}, {17, 21}, cv::Scalar(230), cv::FILLED);
    cv::line(icon, {3, 3}, {21, 3}, cv::Scalar(180), 2);
    return icon;
}

cv::Mat make_bookmark_icon() {
    cv::Mat icon = cv::Mat::zeros(24, 18, CV_8UC1);
    const std::vector<cv::Point> shape = {{3, 1}, {14, 1}, {14, 22}, {8, 15}, {3, 22}};
    cv::fillPoly(icon, std::vector<std::vector<cv::Point>>{shape}, cv::Scalar(220));
    cv::line(icon, {5, 5}, {12, 5}, cv::Scalar(90), 2);
    return icon;
}

cv::Mat make_frame(int width, int height) {
    return cv::Mat(height, width, CV_8UC3, cv::Scalar(18, 16, 14));
}

// The edge search finds the cursor about two pixels outside its drawn frame
// (the blur widens the step), so the frame is drawn inset by two to make the
// found cursor `tile.size` wide.
void draw_tile(cv::Mat& frame, const Tile& tile, const cv::Mat& cup, const cv::Mat& bookmark) {
    const cv::Rect box(tile.x + 2, tile.y + 2, tile.size - 4, tile.size - 4);
    frame(box).setTo(cv::Scalar::all(tile.brightness));
    if (tile.cursor)
        cv::rectangle(frame, box, cv::Scalar(235, 235, 235), 2);
    const double scale = tile.size / 92.0;
    const int top = tile.y + 4;
    if (tile.cup)
        paste_icon(frame, cup, scale, {tile.x + 4, top});
    if (tile.bookmark) {
        const int width = int(bookmark.cols * scale);
        paste_icon(frame, bookmark, scale, {tile.x + tile.size - 4 - width, top});
    }
}

}  // namespace tessera::test
