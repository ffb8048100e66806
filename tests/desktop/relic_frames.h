#pragma once

#include <opencv2/core.hpp>

namespace tessera::test {

// Synthetic frames of the relic grid: dark background, tiles of a given
// brightness, the square cursor as a bright 2-pixel frame and the two icons
// pasted into the tile's top corners at the cursor's scale.
struct Tile {
    int x = 0;
    int y = 0;
    int size = 92;         // width of the cursor as the detector finds it
    int brightness = 150;  // V of the tile's inside
    bool cup = false;
    bool bookmark = false;
    bool cursor = true;
};

// Two grey icons of the reference size (drawn for a 92-pixel cursor).
cv::Mat make_cup_icon();
cv::Mat make_bookmark_icon();

cv::Mat make_frame(int width = 1920, int height = 1080);
void draw_tile(cv::Mat& frame, const Tile& tile, const cv::Mat& cup, const cv::Mat& bookmark);

}  // namespace tessera::test
