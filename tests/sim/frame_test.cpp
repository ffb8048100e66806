// The simulator's frames seen the way the bot looks at them: cursor search,
// icon templates, centre brightness, checkbox grey level, the relic goods'
// template and texts inside their regions, at every supported client size.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "sim_test_support.h"
#include "support/game_text.h"

namespace tessera::sim::test {
namespace {

using tessera::test::game_effects;
using tessera::test::shown_text;

const QSize SIZES[] = {{1920, 1080}, {1280, 720}, {1600, 900}, {2560, 1440}, {1920, 1200}};

std::string size_name(QSize s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// Forty relics: the five states in turn, every fifth a deep-night relic.
Scenario grid_scenario() {
    std::string relics;
    const char* states[] = {"Light", "F", "E", "FE", "O"};
    for (int i = 0; i < 40; ++i) {
        relics += std::string(i ? "," : "") + R"({"mode": ")" +
                  (i % 5 == 4 ? "deepnight" : "normal") + R"(", "state": ")" + states[i % 5] +
                  R"(", "affixes": [7001402]})";
    }
    return scenario_from(R"({"start_screen": "ritual", "input_latency_ms": 0, "relics": [)" +
                         relics + "]}");
}

TEST(SimFrame, DetectorFindsTheCursorAndTellsTheStateAtEverySize) {
    for (QSize size : SIZES) {
        SCOPED_TRACE(size_name(size));
        Game game = make_game(grid_scenario());
        const Scaler s(size);
        // Every state once on the first row, then a tile of the last visible row.
        for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 36, 39}) {
            SCOPED_TRACE("relic " + std::to_string(index));
            while (game.ritual().cursor < index)
                game.key("right");
            const cv::Mat frame = render(game, size);
            const auto cursor = find_cursor(frame);
            ASSERT_TRUE(cursor);
            const QPoint centre = s.point({FIRST_RELIC_POS.x() + (index % 8) * GRID_PITCH,
                                           FIRST_RELIC_POS.y() + (index / 8) * GRID_PITCH});
            EXPECT_NEAR(cursor->x + cursor->width / 2.0, centre.x(), 3);
            EXPECT_NEAR(cursor->y + cursor->height / 2.0, centre.y(), 3);
            EXPECT_NEAR(cursor->width, 92 * s.sx(), 3);
            EXPECT_EQ(relic_state(frame), game.selected_relic()->state());
        }
    }
}

// Marks above the cursor, and a mark right beside it on its row (the cursor's
// frame must not run into the mark's).
TEST(SimFrame, SaleMarksDoNotTakeTheCursorsPlace) {
    for (QSize size : SIZES) {
        for (const int marks : {3, 11}) {
            SCOPED_TRACE(size_name(size) + ", " + std::to_string(marks) + " marks");
            std::string relics;
            for (int i = 0; i < 20; ++i)
                relics += std::string(i ? "," : "") + (i == marks ? R"({"state": "F"})" : R"({"state": "Light"})");
            Game game = make_game(scenario_from(R"({"relics": [)" + relics + "]}"));
            for (int i = 0; i < marks; ++i)
                game.key("f");  // marks 0..marks-1, the cursor on the next
            ASSERT_EQ(game.marked_count(), marks);
            const cv::Mat frame = render(game, size);
            const auto cursor = find_cursor(frame);
            ASSERT_TRUE(cursor);
            const QPoint centre =
                Scaler(size).point({FIRST_RELIC_POS.x() + (marks % 8) * GRID_PITCH,
                                    FIRST_RELIC_POS.y() + (marks / 8) * GRID_PITCH});
            EXPECT_NEAR(cursor->x + cursor->width / 2.0, centre.x(), 3);
            EXPECT_NEAR(cursor->y + cursor->height / 2.0, centre.y(), 3);
            EXPECT_EQ(relic_state(frame), "F");
        }
    }
}

double inner_mean_grey(const cv::Mat& box) {
    const int mh = int(box.rows * 0.24), mw = int(box.cols * 0.24);
    cv::Mat grey;
    cv::cvtColor(box(cv::Rect(mw, mh, box.cols - 2 * mw, box.rows - 2 * mh)), grey,
                 cv::COLOR_BGR2GRAY);
    return cv::mean(grey)[0];
}

TEST(SimFrame, CheckboxesReadCheckedOnlyWhenTicked) {
    for (QSize size : SIZES) {
        SCOPED_TRACE(size_name(size));
        Game game = make_game(scenario_from(R"({"filter": {"deepnight": true}})"));
        game.key("4");
        const cv::Mat frame = render(game, size);
        EXPECT_LT(inner_mean_grey(crop(frame, NORMAL_CHECKBOX, size)), 60);
        EXPECT_GT(inner_mean_grey(crop(frame, DEEPNIGHT_CHECKBOX, size)), 150);
    }
}

TEST(SimFrame, RelicGoodsIconMatchesOnlyAfterTheScenariosScrolls) {
    const cv::Mat templ = load_grey("template_relic.jpg");
    ASSERT_FALSE(templ.empty());
    for (QSize size : SIZES) {
        SCOPED_TRACE(size_name(size));
        const Scaler s(size);
        Game game =
            make_game(scenario_from(R"({"start_screen": "merchant", "shop_scroll_presses": 4})"));
        for (int press = 1; press <= 4; ++press) {
            game.key("up");
            const double score = match_score(crop(render(game, size), RELIC_ICON_REGION, size),
                                             templ, s.sx(), s.sy());
            if (press < 4) {
                EXPECT_LT(score, 0.5) << "press " << press;
            } else {
                EXPECT_GE(score, 0.9);
            }
        }
    }
}

// Bright pixels inside the crop, none on its border: the text is there and
// not cut by the region's edge.
void expect_text_inside(const cv::Mat& area, const std::string& what) {
    cv::Mat grey, ink;
    cv::cvtColor(area, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, ink, 110, 255, cv::THRESH_BINARY);
    EXPECT_GT(cv::countNonZero(ink), 15) << what << ": no text";
    const int w = ink.cols, h = ink.rows;
    const int border = cv::countNonZero(ink.row(0)) + cv::countNonZero(ink.row(h - 1)) +
                       cv::countNonZero(ink.col(0)) + cv::countNonZero(ink.col(w - 1));
    EXPECT_EQ(border, 0) << what << ": text crosses the region's edge";
}

double stddev(const cv::Mat& area) {
    cv::Mat grey;
    cv::cvtColor(area, grey, cv::COLOR_BGR2GRAY);
    cv::Scalar mean, dev;
    cv::meanStdDev(grey, mean, dev);
    return dev[0];
}

// Affix line `line` of the ritual screen's details as the bot cuts it out.
cv::Mat line_crop(const cv::Mat& frame, int line, QSize size) {
    const auto& span = LINE_ROI_COORDS[line];
    return crop(frame, {LINE_ROI_X_START, span[0], LINE_ROI_X_END, span[1]}, size);
}

// The ritual screen with one relic selected, given its affixes in scenario form.
cv::Mat relic_frame(const Json& affixes, QSize size) {
    Json relic = Json::object();
    relic["affixes"] = affixes;
    const Json scenario = {{"relics", Json::array({relic})}};
    return render(make_game(scenario_from(scenario.dump())), size);
}

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(SimFrame, TextsStandInsideTheirRegions) {
    // Effect 7032900 is one the game breaks over two lines.
    const Scenario scenario = scenario_from(R"({
        "start_screen": "ritual", "currency": 123456,
        "relics": [{"mode": "deepnight", "affixes": [7032900, [6001600, 6800000]]}],
        "shop_stock": {"normal": [[7001402, [6001400, 6800000], 7032900]]}})");
    for (QSize size : SIZES) {
        SCOPED_TRACE(size_name(size));
        Game game = make_game(scenario);
        cv::Mat frame = render(game, size);
        expect_text_inside(crop(frame, RITUAL_REGION, size), "ritual title");
        expect_text_inside(crop(frame, SELL_REGION, size), "sell tab");
        expect_text_inside(crop(frame, COUNT_REGION, size), "count");
        // The two-line effect fills slot one; slot three is empty.
        for (int line = 0; line < 4; ++line)
            expect_text_inside(line_crop(frame, line, size), "affix line " + std::to_string(line));
        for (int line = 4; line < 6; ++line)
            EXPECT_LT(stddev(line_crop(frame, line, size)), 1.0) << "blank affix line " << line;
        game.key("4");
        expect_text_inside(crop(render(game, size), FILTER_TITLE_REGION, size), "filter title");

        game.key("escape");
        game.key("escape");  // to the world
        ASSERT_EQ(game.screen(), Screen::World);
        expect_text_inside(crop(render(game, size), GAME_DETECT_REGION, size), "world number");
        game.key("m");
        game.pointer(MERCHANT_MENU_COORD);
        game.key("f");
        ASSERT_EQ(game.screen(), Screen::Merchant);
        frame = render(game, size);
        expect_text_inside(crop(frame, MERCHANT_NAME_REGION, size), "merchant name");
        expect_text_inside(crop(frame, CURRENCY_REGION, size), "currency");

        for (int i = 0; i < game.scenario().shop_scroll_presses; ++i)
            game.key("up");
        game.pointer(RELIC_PURCHASE_COORDS[0]);
        for (const char* k : {"f", "f2", "f", "f"})
            game.key(k);
        ASSERT_EQ(game.overlay(), Overlay::Results);
        frame = render(game, size);
        for (int line = 0; line < 6; ++line) {
            const auto& span = SHOP_LINE_ROI_COORDS[line];
            const cv::Mat area =
                crop(frame, {SHOP_LINE_ROI_X_START, span[0], SHOP_LINE_ROI_X_END, span[1]}, size);
            if (line == 1) {
                EXPECT_LT(stddev(area), 1.0) << "blank shop line " << line;
            } else {
                expect_text_inside(area, "shop line " + std::to_string(line));
            }
        }
    }
}

TEST(SimFrame, TitleShowsTheVersionWhereTheWorldShowsANumber) {
    for (QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        Game game = make_game(scenario_from(R"({"start_screen": "title"})"));
        expect_text_inside(crop(render(game, size), GAME_DETECT_REGION, size), "version");
    }
}

// 7034400 also has a renamed wording the game no longer shows, one broken
// over two lines.
TEST(SimFrame, AnEffectIdIsDrawnAsTheGamesText) {
    const QSize size(1920, 1080);
    const cv::Mat by_id =
        relic_frame(Json::array({7034400, Json::array({6001400, 6800000})}), size);
    const cv::Mat by_text = relic_frame(
        Json::array({shown_text(7034400), Json::array({shown_text(6001400), shown_text(6800000)})}),
        size);
    for (int line : {0, 2, 3})
        expect_text_inside(line_crop(by_id, line, size), "line " + std::to_string(line));
    EXPECT_LT(stddev(line_crop(by_id, 1, size)), 1.0) << "a one-line effect has no second line";
    EXPECT_TRUE(same_pixels(by_id, by_text));
}

// Each part where the game puts it: part one on the slot's first line as if
// it stood alone there, part two on its second line.
TEST(SimFrame, ATwoLineEffectBreaksOntoItsSlotsTwoLines) {
    std::vector<std::int64_t> ids;
    for (const auto& effect : game_effects().effects()) {
        if (effect.list != "renamed" && effect.game_text.find("\\n") != std::string::npos)
            ids.push_back(effect.id);
    }
    ASSERT_FALSE(ids.empty());
    for (QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        for (size_t i = 0; i < ids.size(); ++i) {
            const int slot = int(i % 3);
            SCOPED_TRACE(size_name(size) + ", effect " + std::to_string(ids[i]) + " in slot " +
                         std::to_string(slot));
            const std::string text = shown_text(ids[i]);
            const size_t cut = text.find('\n');
            auto frame_of = [&](const Json& slot_value) {
                Json affixes = Json::array();
                for (int before = 0; before < slot; ++before)
                    affixes.push_back(7000000);
                affixes.push_back(slot_value);
                return relic_frame(affixes, size);
            };
            const cv::Mat whole = frame_of(ids[i]);
            const cv::Mat part_one = frame_of(text.substr(0, cut));
            const cv::Mat part_two = frame_of(text.substr(cut));  // the break, then part two
            const int first = 2 * slot, second = first + 1;
            expect_text_inside(line_crop(whole, first, size), "first line");
            expect_text_inside(line_crop(whole, second, size), "second line");
            EXPECT_TRUE(
                same_pixels(line_crop(whole, first, size), line_crop(part_one, first, size)));
            EXPECT_TRUE(
                same_pixels(line_crop(whole, second, size), line_crop(part_two, second, size)));
        }
    }
}

// The game never wraps a line by width, so the longest effect on one line
// must fit its line crop: no ink right of the crop on that line's rows.
TEST(SimFrame, TheLongestOneLineEffectStaysInsideItsLineCrop) {
    const RelicEffect* longest = nullptr;
    for (const auto& effect : game_effects().effects()) {
        if (effect.list == "renamed" || effect.game_text.find("\\n") != std::string::npos)
            continue;
        if (!longest || QString::fromStdString(effect.game_text).size() >
                            QString::fromStdString(longest->game_text).size())
            longest = &effect;
    }
    ASSERT_NE(longest, nullptr);
    for (QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        SCOPED_TRACE(size_name(size) + ", effect " + std::to_string(longest->id));
        const cv::Mat frame = relic_frame(Json::array({longest->id}), size);
        const QRect line = Scaler(size).rect(
            {LINE_ROI_X_START, LINE_ROI_COORDS[0][0], LINE_ROI_X_END, LINE_ROI_COORDS[0][1]});
        cv::Mat grey, ink;
        cv::cvtColor(frame(cv::Rect(line.x(), line.y(), frame.cols - line.x(), line.height())),
                     grey, cv::COLOR_BGR2GRAY);
        cv::threshold(grey, ink, 80, 255, cv::THRESH_BINARY);
        int rightmost = -1;
        for (int x = 0; x < ink.cols; ++x) {
            if (cv::countNonZero(ink.col(x)))
                rightmost = x;
        }
        ASSERT_GE(rightmost, 0) << "no text";
        EXPECT_LT(line.x() + rightmost, line.x() + line.width())
            << "ink past the crop's right edge";
        EXPECT_LT(stddev(line_crop(frame, 1, size)), 1.0) << "wrapped into the second line";
    }
}

}  // namespace
}  // namespace tessera::sim::test
