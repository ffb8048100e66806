#pragma once

#include <QImage>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "game.h"
#include "layout.h"
#include "paint.h"

namespace tessera::sim::test {

// A scenario from JSON text; fails the test on a parse error.
Scenario scenario_from(const std::string& json);
// Assets from the checkout's data/ with the default font.
const Assets& assets();
// One frame of the game as the bot would capture it: 8-bit BGR.
cv::Mat render(const Game& game, QSize client);
// A game with no timers and no journal, for driving by hand.
Game make_game(const Scenario& scenario);

// What the relic detector of the bot sees: the square cursor box in the search
// window (the lowest, then rightmost, square), and the state code.
std::optional<cv::Rect> find_cursor(const cv::Mat& frame);
std::string relic_state(const cv::Mat& frame);
// Best TM_CCOEFF_NORMED score of `templ` scaled by (fx, fy) inside `area`.
double match_score(const cv::Mat& area, const cv::Mat& templ, double fx, double fy);
cv::Mat crop(const cv::Mat& frame, const RefRegion& region, QSize client);
cv::Mat load_grey(const std::string& data_file);

}  // namespace tessera::sim::test
