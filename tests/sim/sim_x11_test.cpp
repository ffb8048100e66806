// The simulator as a real X client: found by title on a throwaway X server,
// driven by XTest input (xdotool), watched through its journal and its pixels.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>
#include <opencv2/imgproc.hpp>

#include "sim_test_support.h"
#include "support/game_sim_session.h"

namespace tessera::sim::test {
namespace {

using tessera::test::GameSimSession;
using tessera::test::XvfbSession;
using tessera::test::XWindowInfo;

class SimX11Test : public ::testing::Test {
  protected:
    // Starts Xvfb and the simulator on `scenario`; false (with a failure) when not up.
    bool launch(QSize screen, const std::string& scenario) {
        x_ = std::make_unique<XvfbSession>(screen.width(), screen.height());
        sim_ = std::make_unique<GameSimSession>(*x_);
        if (!sim_->start(scenario)) {
            ADD_FAILURE() << sim_->error();
            return false;
        }
        window_ = sim_->window();
        return true;
    }

    // Keys and pointer through XTest, as the bot sends them.
    void xdo(const QStringList& args) {
        ASSERT_TRUE(x_->run("xdotool", args)) << args.join(' ').toStdString();
    }
    void move_to(QPoint ref) {
        const QPoint p = Scaler(QSize(window_.width, window_.height)).point(ref);
        xdo({"mousemove", QString::number(window_.x + p.x()), QString::number(window_.y + p.y())});
    }

    // The journal once `done` holds for it; the last one read after the timeout.
    Json journal_when(const std::function<bool(const Json&)>& done) {
        if (auto j = sim_->wait_for(done))
            return *j;
        ADD_FAILURE() << "journal did not reach the expected state: " << sim_->journal().dump(1);
        return sim_->journal();
    }
    // The simulator's client area as on screen, 8-bit BGR.
    cv::Mat grab_client() const {
        const QImage screen = x_->grab();
        if (screen.isNull())
            return cv::Mat::zeros(window_.height, window_.width, CV_8UC3);
        cv::Mat rgb(screen.height(), screen.width(), CV_8UC3, const_cast<uchar*>(screen.bits()),
                    screen.bytesPerLine());
        cv::Mat bgr;
        cv::cvtColor(rgb(cv::Rect(window_.x, window_.y, window_.width, window_.height)), bgr,
                     cv::COLOR_RGB2BGR);
        return bgr;
    }
    static int count(const Json& journal, const std::string& type) {
        return GameSimSession::count(journal, type);
    }

    std::unique_ptr<XvfbSession> x_;
    std::unique_ptr<GameSimSession> sim_;
    XWindowInfo window_;
};

constexpr const char* RITUAL = R"({
    "client_size": [1920, 1080], "sell_tab_presses": 1, "input_latency_ms": 30,
    "relics": [
        {"state": "Light", "affixes": [7001402]},
        {"state": "F", "affixes": [7000201, 7000501]},
        {"mode": "deepnight", "state": "Light", "affixes": [[6001600, 6800000]]},
        {"state": "Light", "affixes": [7000601, 7032900]}]})";

TEST_F(SimX11Test, RitualScreenObeysXTestInputAndShowsWhatItsPainterPaints) {
    ASSERT_TRUE(launch({1920, 1080}, RITUAL));
    EXPECT_EQ(window_.title, "ELDEN RING NIGHTREIGN");
    EXPECT_EQ(QSize(window_.width, window_.height), QSize(1920, 1080));
    // Found by its title means drawn: the title comes after the first frame.
    EXPECT_GT(cv::mean(crop(grab_client(), RITUAL_REGION, {1920, 1080}))[0], 20);

    // The filter sequence: dialog, reset, tick "遗物", apply, pointer on the first relic.
    xdo({"key", "--delay", "60", "F2", "4", "1"});
    move_to({82, 877});
    xdo({"click", "1"});
    xdo({"key", "q"});
    move_to(FIRST_RELIC_POS);
    xdo({"key", "--delay", "60", "Right", "2", "f", "f"});
    const Json journal =
        journal_when([](const Json& j) { return j["inventory"][3]["marked"] == true; });
    EXPECT_EQ(journal["filter"], Json({{"normal", true}, {"deepnight", false}}));
    EXPECT_EQ(journal["relic_count"], 3);
    EXPECT_EQ(count(journal, "unfavorited"), 1);  // "2" on the bookmarked relic
    EXPECT_EQ(count(journal, "marked"), 2);
    EXPECT_EQ(count(journal, "click"), 1);
    std::vector<std::string> keys;
    for (const Json& e : journal["events"]) {
        if (e["type"] == "key")
            keys.push_back(e["key"]);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"f2", "4", "1", "q", "right", "2", "f", "f"}));

    // The same inputs in process give the same picture: crop compare of the
    // regions the bot reads.
    Game offline = make_game(scenario_from(RITUAL));
    for (const char* k : {"f2", "4", "1"})
        offline.key(k);
    offline.click({82, 877});
    offline.key("q");
    offline.pointer(FIRST_RELIC_POS);
    for (const char* k : {"right", "2", "f", "f"})
        offline.key(k);
    QThread::msleep(150);  // the last repaint after the journal line
    const cv::Mat grabbed = grab_client();
    const cv::Mat expected = render(offline, {1920, 1080});
    const QSize client(1920, 1080);
    const RefRegion regions[] = {RITUAL_REGION,
                                 SELL_REGION,
                                 COUNT_REGION,
                                 {883, 205, 1843, 734},
                                 {LINE_ROI_X_START, 810, LINE_ROI_X_END, 978}};
    for (const RefRegion& r : regions) {
        cv::Mat diff;
        cv::absdiff(crop(grabbed, r, client), crop(expected, r, client), diff);
        EXPECT_LT(cv::mean(diff)[0], 1.0) << "region " << r.x1 << "," << r.y1;
    }
    EXPECT_EQ(relic_state(grabbed), "Light");
}

TEST_F(SimX11Test, MerchantPurchaseAndQuitToTitleAt720p) {
    QTemporaryDir saves;
    const std::string scenario = R"({"client_size": [1280, 720], "start_screen": "world",
        "currency": 20000, "relic_price": 1000, "sale_refund": 200, "shop_scroll_presses": 2,
        "input_latency_ms": 30, "loading_ms": 300,
        "shop_stock": {"normal": [[7001402], [7000201]]},
        "save_file": ")" + saves.filePath("NR0000.sl2").toStdString() +
                                 R"("})";
    ASSERT_TRUE(launch({1600, 900}, scenario));
    EXPECT_EQ(QSize(window_.width, window_.height), QSize(1280, 720));
    Json journal = journal_when([](const Json& j) { return count(j, "save_written") == 1; });

    xdo({"key", "m"});
    move_to(MERCHANT_MENU_COORD);
    xdo({"key", "--delay", "60", "f", "Up", "Up"});
    move_to(RELIC_PURCHASE_COORDS[0]);
    xdo({"key", "--delay", "60", "f", "F2", "f", "f"});
    QStringList walk = {"key", "--delay", "40"};
    for (int i = 0; i < 10; ++i)
        walk << (i < 3 ? "Right" : "3");
    xdo(walk);
    xdo({"key", "f"});
    journal =
        journal_when([](const Json& j) { return j["overlay"] == "none" && count(j, "sold") == 7; });
    EXPECT_EQ(journal["screen"], "merchant");
    EXPECT_EQ(journal["currency"], 20000 - 10000 + 7 * 200);
    EXPECT_EQ(count(journal, "kept"), 3);
    EXPECT_EQ(journal["inventory"].size(), 3u);

    xdo({"key", "--delay", "80", "q", "Escape", "F1", "Up", "f", "f", "Left", "f"});
    journal = journal_when([](const Json& j) { return j["screen"] == "title"; });
    EXPECT_EQ(count(journal, "save_written"), 2);
    xdo({"key", "f"});
    journal = journal_when([](const Json& j) { return j["screen"] == "world"; });
    EXPECT_EQ(count(journal, "save_loaded"), 1);
    EXPECT_EQ(journal["currency"], 11400);
}

}  // namespace
}  // namespace tessera::sim::test
